/*
 * Scores the vertices of an adjacency in four independent ways, each a free function that only
 * reads the adjacency and returns a new vector. PageRank repeats a two-phase step, computing what
 * every vertex gives and then gathering it per vertex. Betweenness sums one Brandes search per
 * vertex, while closeness runs one breadth-first search per distinct source and copies the result
 * to the entries that share it. Degree centrality needs row lengths alone. Parallel pieces write
 * separate elements, so they take no locks.
 */
#include "graph/centrality.h"

#include <algorithm>
#include <cmath>

#include "graph/brandes.h"
#include "graph/breadth_first.h"
#include "graph/source_sums.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::graph {

// Gathering reads a vertex's own row to find who gives to it, which matches handing out along rows
// only when each link is listed in both rows. With zero iterations the uniform 1/n start is
// returned.
std::vector<double> pagerank(const Adjacency& a, double damping, std::uint64_t max_iterations, double convergence) {
    const std::size_t n = a.vertex_count();
    if (n == 0) return {};
    const double count = static_cast<double>(n);
    // Each value gathers its additions in the order in which the vertices
    // would hand them out one by one: its neighbours' shares in vertex order
    // (rows sorted, a neighbour listed twice giving twice), and between them
    // the shares of the dangling vertices (empty rows), which go to every
    // value. The dangling shares ahead of a value's first neighbour are the
    // same for every value, so they are summed once as a running base. Values
    // are gathered side by side; each is its own.
    std::vector<std::uint32_t> sorted(a.targets);
    std::vector<std::uint32_t> dangling;
    std::vector<std::size_t> dangling_before(n);
    for (std::uint32_t v = 0; v < n; ++v) {
        std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(a.offsets[v]),
                  sorted.begin() + static_cast<std::ptrdiff_t>(a.offsets[v + 1]));
        // Counts the empty rows strictly before v, hence stored before v itself may be added. With
        // rows 1 and 3 of five empty, the counts are 0, 0, 1, 1, 2.
        dangling_before[v] = dangling.size();
        if (a.degree(v) == 0) dangling.push_back(v);
    }
    std::vector<double> rank(n, 1.0 / count), next(n), share(n), bases(dangling.size() + 1);
    constexpr std::size_t kGrain = 2048;
    for (std::uint64_t step = 0; step < max_iterations; ++step) {
        interrupt::poll();
        parallel::for_each_in_pieces(n, kGrain, [&](std::size_t u) {
            const std::size_t degree = a.degree(static_cast<std::uint32_t>(u));
            share[u] = (rank[u] * damping) / (degree ? static_cast<double>(degree) : count);
        });
        bases[0] = (1.0 - damping) / count;
        // bases[j] holds the starting value plus the first j dangling shares, so the last entry is
        // the complete value of a vertex with an empty row.
        for (std::size_t j = 0; j < dangling.size(); ++j) bases[j + 1] = bases[j] + share[dangling[j]];
        parallel::for_each_in_pieces(n, kGrain, [&](std::size_t w) {
            const std::size_t begin = a.offsets[w], end = a.offsets[w + 1];
            if (begin == end) {
                next[w] = bases.back();
                return;
            }
            std::size_t j = dangling_before[sorted[begin]];
            double value = bases[j];
            for (std::size_t k = begin; k < end; ++k) {
                const std::uint32_t u = sorted[k];
                // Catches up on dangling vertices lying between two neighbours. With rows 1 and 3
                // empty and neighbours 2 and 4, the value starts at bases[1], then adds the shares
                // of 2, 3 and 4. A repeated neighbour adds no dangling share again.
                for (; j < dangling_before[u]; ++j) value += share[dangling[j]];
                value += share[u];
            }
            for (; j < dangling.size(); ++j) value += share[dangling[j]];
            next[w] = value;
        });
        double change = 0.0;
        for (std::uint32_t w = 0; w < n; ++w) change += std::fabs(rank[w] - next[w]);
        rank.swap(next);
        // The comparison is strict, so a convergence of zero runs all iterations. The swap comes
        // first, so the newest values are returned.
        if (convergence > change) break;
    }
    return rank;
}

std::vector<double> betweenness(const Adjacency& a, bool normalized) {
    const std::size_t n = a.vertex_count();
    if (n == 0) return {};
    if (n == 1) return {0.0};
    auto each = [&](std::uint32_t v, const auto& f) {
        const std::uint32_t* const targets = a.targets.data();
        for (std::size_t k = a.offsets[v], end = a.offsets[v + 1]; k < end; ++k) f(targets[k], k);
    };
    std::vector<std::uint32_t> sources(n);
    for (std::uint32_t s = 0; s < n; ++s) sources[s] = s;
    std::vector<double> c(n, 0.0);
    add_source_rows(
        sources, n, c, [&] { return BrandesSearch(n); },
        [&](BrandesSearch& search, std::uint32_t s, double* row) {
            search.run(s, each);
            search.accumulate(each, [](std::uint32_t, std::uint32_t, std::size_t, double) {});
            // The first vertex in the order is the source, which earns nothing from paths that
            // start at it.
            for (std::uint32_t w : search.order().subspan(1)) row[w] = search.delta(w);
        });
    for (double& x : c) x *= 0.5;  // each unordered pair was counted from both ends
    // For n = 2 the divisor would be zero. For n = 4 it is 6, giving a scale of 1/3.
    if (normalized && n != 2) {
        const double pairs = static_cast<double>(static_cast<std::uint64_t>(n - 1) * (n - 2));
        const double scale = 2.0 * (1.0 / pairs);
        for (double& x : c) x *= scale;
    }
    return c;
}

std::vector<double> closeness(const Adjacency& a, const std::vector<std::uint32_t>& sources) {
    const std::size_t n = sources.size();
    if (n == 0) return {};
    if (n == 1) return {0.0};
    const double others = static_cast<double>(n) + -1.0;
    std::vector<double> out(n, 0.0);
    // Vertices located at an earlier vertex search from it, and get its value.
    std::vector<double> of_source(a.vertex_count(), 0.0);
    std::vector<std::uint8_t> wanted(a.vertex_count(), 0);
    std::vector<std::uint32_t> distinct;
    for (std::uint32_t s : sources)
        if (s != kNone && !wanted[s]) wanted[s] = 1, distinct.push_back(s);
    parallel::reduce_in_pieces(
        distinct.size(), search_grain(a, distinct.size()),
        [&](std::size_t begin, std::size_t end) {
            BreadthFirst search(a.vertex_count());
            for (std::size_t i = begin; i < end; ++i) {
                interrupt::poll();
                search.run(a, distinct[i]);
                // The source itself is visited but not counted; kNone was filtered out earlier, so
                // the subtraction cannot wrap.
                const std::uint64_t reached = search.visited().size() - 1;
                std::uint64_t depths = 0;
                for (std::uint32_t v : search.visited()) depths += static_cast<std::uint64_t>(search.depth(v));
                if (depths > 0 && reached > 0) {
                    const double r = static_cast<double>(reached);
                    // From the end of a three-vertex path, 2 vertices are reached at summed depth
                    // 3, giving ((2 / 3) * 2) / 2, about 0.667.
                    of_source[distinct[i]] = ((r / static_cast<double>(depths)) * r) / others;
                }
            }
            return 0;
        },
        [](int, int) { return 0; });
    for (std::size_t i = 0; i < n; ++i)
        if (sources[i] != kNone) out[i] = of_source[sources[i]];
    return out;
}

std::vector<double> degree_centrality(const Adjacency& a) {
    const std::size_t n = a.vertex_count();
    if (n == 0) return {};
    if (n == 1) return {0.0};
    const double others = static_cast<double>(n - 1);
    std::vector<double> out(n);
    for (std::uint32_t v = 0; v < n; ++v) out[v] = static_cast<double>(a.degree(v)) / others;
    return out;
}

}  // namespace vf::graph

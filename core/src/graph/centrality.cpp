#include "graph/centrality.h"

#include <algorithm>
#include <cmath>

#include "graph/brandes.h"
#include "graph/breadth_first.h"
#include "graph/source_sums.h"
#include "utilities/parallel.h"

namespace vf::graph {

std::vector<double> pagerank(const Adjacency& a, double damping, std::uint64_t max_iterations, double convergence) {
    const std::size_t n = a.vertex_count();
    if (n == 0) return {};
    const double count = static_cast<double>(n);
    std::vector<double> rank(n, 1.0 / count), next(n);
    bool dangling = false;
    for (std::uint32_t u = 0; u < n && !dangling; ++u) dangling = a.degree(u) == 0;
    // A dangling vertex adds its share to every value. Values that have had
    // only such shares so far are all equal, so they are kept as one running
    // base; a value leaves the base at its first share from a neighbour and
    // from then on takes each later dangling share itself when it is next
    // touched. Every value thus gets its additions one by one in vertex order,
    // at a cost per step of the entries plus the dangling shares that values
    // off the base take.
    std::vector<double> shares;         // this step's dangling shares, in vertex order
    std::vector<double> bases;          // bases[j]: the base after the first j shares
    std::vector<std::size_t> taken;     // dangling shares a value off the base has added
    std::vector<std::uint8_t> off_base;
    if (dangling) taken.resize(n), off_base.resize(n);
    auto catch_up = [&](std::uint32_t w) {
        if (!off_base[w]) {
            off_base[w] = 1;
            next[w] = bases.back();
        } else {
            for (std::size_t j = taken[w]; j < shares.size(); ++j) next[w] += shares[j];
        }
        taken[w] = shares.size();
    };
    auto spread = [&](const auto& touch) {
        for (std::uint32_t u = 0; u < n; ++u) {
            const std::size_t degree = a.degree(u);
            if (degree == 0) {
                const double share = (rank[u] * damping) / count;
                shares.push_back(share);
                bases.push_back(bases.back() + share);
                continue;
            }
            const double share = (rank[u] * damping) / static_cast<double>(degree);
            for (std::uint32_t w : a.row(u)) {
                touch(w);
                next[w] += share;
            }
        }
    };
    for (std::uint64_t step = 0; step < max_iterations; ++step) {
        const double base = (1.0 - damping) / count;
        if (dangling) {
            shares.clear();
            bases.assign(1, base);
            std::fill(off_base.begin(), off_base.end(), 0);
            spread(catch_up);
            for (std::uint32_t w = 0; w < n; ++w) catch_up(w);
        } else {
            std::fill(next.begin(), next.end(), base);
            spread([](std::uint32_t) {});
        }
        double change = 0.0;
        for (std::uint32_t w = 0; w < n; ++w) change += std::fabs(rank[w] - next[w]);
        rank.swap(next);
        if (convergence > change) break;
    }
    return rank;
}

std::vector<double> betweenness(const Adjacency& a, bool normalized) {
    const std::size_t n = a.vertex_count();
    if (n == 0) return {};
    if (n == 1) return {0.0};
    auto each = [&](std::uint32_t v, const auto& f) {
        for (std::size_t k = a.offsets[v]; k < a.offsets[v + 1]; ++k) f(a.targets[k], k);
    };
    std::vector<std::uint32_t> sources(n);
    for (std::uint32_t s = 0; s < n; ++s) sources[s] = s;
    std::vector<double> c(n, 0.0);
    add_source_rows(
        sources, n, c, [&] { return BrandesSearch(n); },
        [&](BrandesSearch& search, std::uint32_t s, double* row) {
            search.run(s, each);
            search.accumulate(each, [](std::uint32_t, std::uint32_t, std::size_t, double) {});
            for (std::uint32_t w : search.order().subspan(1)) row[w] = search.delta(w);
        });
    for (double& x : c) x *= 0.5;  // each unordered pair was counted from both ends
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
    const std::size_t grain = std::max<std::size_t>(1, distinct.size() / (8 * parallel::worker_count()));
    parallel::reduce_in_pieces(
        distinct.size(), grain,
        [&](std::size_t begin, std::size_t end) {
            BreadthFirst search(a.vertex_count());
            for (std::size_t i = begin; i < end; ++i) {
                search.run(a, distinct[i]);
                const std::uint64_t reached = search.visited().size() - 1;
                std::uint64_t depths = 0;
                for (std::uint32_t v : search.visited()) depths += static_cast<std::uint64_t>(search.depth(v));
                if (depths > 0 && reached > 0) {
                    const double r = static_cast<double>(reached);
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

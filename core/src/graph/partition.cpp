#include "graph/partition.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "graph/brandes.h"
#include "graph/louvain.h"
#include "graph/source_sums.h"
#include "utilities/interrupt.h"

namespace vf::graph {

std::vector<std::uint32_t> label_propagation(const Adjacency& a) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint32_t> label(n);
    std::iota(label.begin(), label.end(), 0u);
    // Counts per label, labels in the order first met in the row.
    std::vector<std::uint64_t> count(n, 0);
    std::vector<std::uint32_t> met;
    constexpr int kMaxSweeps = 100;
    bool changed = true;
    for (int sweep = 0; changed && sweep < kMaxSweeps; ++sweep) {
        changed = false;
        for (std::uint32_t i = 0; i < n; ++i) {
            interrupt::poll_every(i);
            if (a.degree(i) == 0) continue;
            for (std::uint32_t j : a.row(i))
                if (count[label[j]]++ == 0) met.push_back(label[j]);
            std::uint32_t best = label[i];
            std::uint64_t best_count = 0;
            for (std::uint32_t l : met) {
                if (count[l] >= best_count) best = l, best_count = count[l];
                count[l] = 0;
            }
            met.clear();
            if (best != label[i]) label[i] = best, changed = true;
        }
    }
    return renumber(label);
}

std::vector<std::uint32_t> spectral_partition(const Adjacency& a, std::uint64_t parts) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint32_t> label(n);
    if (n <= parts) {
        std::iota(label.begin(), label.end(), 0u);
        return label;
    }
    const double count = static_cast<double>(n);
    std::size_t largest = 0;
    for (std::uint32_t i = 0; i < n; ++i) largest = std::max(largest, a.degree(i));
    // The shift makes every eigenvalue of c I - L non-negative, so the power
    // iteration (the constant vector removed) tends to the eigenvector of the
    // second smallest eigenvalue of L.
    const double shift = 2.0 * static_cast<double>(largest);
    std::vector<double> x(n), y(n);
    for (std::uint32_t i = 0; i < n; ++i) x[i] = (static_cast<double>(i) - 0.5 * count) / count;
    for (int step = 0; step < 50; ++step) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            interrupt::poll_every(i);
            double laplacian = static_cast<double>(a.degree(i)) * x[i];
            for (std::uint32_t j : a.row(i)) laplacian -= x[j];
            y[i] = shift * x[i] - laplacian;
            sum += y[i];
        }
        const double mean = sum / count;
        double squares = 0.0;
        for (double& v : y) {
            v -= mean;
            squares += v * v;
        }
        const double norm = std::sqrt(squares);
        if (norm > 1e-10)
            for (double& v : y) v /= norm;
        x.swap(y);
    }
    if (parts <= 2) {
        for (std::uint32_t i = 0; i < n; ++i) label[i] = x[i] < 0.0 ? 0 : 1;
        return label;
    }
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t p, std::uint32_t q) { return x[p] < x[q]; });
    const std::uint64_t run = std::max<std::uint64_t>(n / parts, 1);
    for (std::size_t r = 0; r < n; ++r)
        label[order[r]] = static_cast<std::uint32_t>(std::min<std::uint64_t>(r / run, parts - 1));
    return label;
}

namespace {

// Each row's neighbours once, ascending, with the entry of the same pair in
// the other row and whether the pair is still there. A pair is known by its
// entry in the row of its lower end; in entry order the pairs run ascending.
struct NeighbourSets {
    std::vector<std::size_t> offsets{0};
    std::vector<std::uint32_t> targets;
    std::vector<std::size_t> partner;
    std::vector<std::uint8_t> alive;

    explicit NeighbourSets(const Adjacency& a) {
        const std::size_t n = a.vertex_count();
        targets.reserve(a.targets.size());
        for (std::uint32_t v = 0; v < n; ++v) {
            const std::size_t begin = targets.size();
            targets.insert(targets.end(), a.row(v).begin(), a.row(v).end());
            std::sort(targets.begin() + static_cast<std::ptrdiff_t>(begin), targets.end());
            targets.erase(std::unique(targets.begin() + static_cast<std::ptrdiff_t>(begin), targets.end()),
                          targets.end());
            offsets.push_back(targets.size());
        }
        partner.resize(targets.size());
        for (std::uint32_t v = 0; v < n; ++v)
            for (std::size_t e = offsets[v]; e < offsets[v + 1]; ++e) {
                const std::uint32_t w = targets[e];
                const auto first = targets.begin() + static_cast<std::ptrdiff_t>(offsets[w]);
                const auto last = targets.begin() + static_cast<std::ptrdiff_t>(offsets[w + 1]);
                partner[e] = offsets[w] + static_cast<std::size_t>(std::lower_bound(first, last, v) - first);
            }
        alive.assign(targets.size(), 1);
    }

    std::size_t vertex_count() const noexcept { return offsets.size() - 1; }
    std::size_t pair_of(std::uint32_t from, std::size_t entry) const noexcept {
        return from < targets[entry] ? entry : partner[entry];
    }
    template <class F>
    void each(std::uint32_t v, const F& f) const {
        for (std::size_t e = offsets[v]; e < offsets[v + 1]; ++e)
            if (alive[e]) f(targets[e], e);
    }
};

// Breadth-first over the pairs still there: appends what `start` reaches
// (marking it) to `out`.
void reach(const NeighbourSets& sets, std::uint32_t start, std::vector<std::uint8_t>& mark,
           std::vector<std::uint32_t>& out) {
    std::size_t head = out.size();
    mark[start] = 1;
    out.push_back(start);
    for (; head < out.size(); ++head)
        sets.each(out[head], [&](std::uint32_t w, std::size_t) {
            if (!mark[w]) mark[w] = 1, out.push_back(w);
        });
}

// Pair scores by Brandes' accumulation: each pair gets, source by source in
// ascending order, the dependency passed along it (both ends of every path
// count, with no halving).
class EdgeScores {
public:
    explicit EdgeScores(const NeighbourSets& sets)
        : sets_(sets), score_(sets.targets.size(), 0.0), local_(sets.targets.size()), serial_(sets.vertex_count()) {}

    // Scores afresh the pairs among `vertices` (ascending; whole components,
    // so no path leaves them and no other source reaches their pairs).
    void rescore(const std::vector<std::uint32_t>& vertices) {
        std::vector<std::size_t> pairs;
        for (std::uint32_t v : vertices)
            sets_.each(v, [&](std::uint32_t w, std::size_t e) {
                if (v < w) local_[e] = pairs.size(), pairs.push_back(e);
            });
        for (std::size_t e : pairs) score_[e] = 0.0;
        if (pairs.empty()) return;
        auto each = [&](std::uint32_t v, const auto& f) { sets_.each(v, f); };
        // Small components are scored on this thread, straight into the
        // scores: the order of additions is the same.
        if (vertices.size() * pairs.size() < (std::size_t{1} << 16)) {
            for (std::uint32_t s : vertices) {
                interrupt::poll();
                serial_.run(s, each);
                serial_.accumulate(each, [&](std::uint32_t, std::uint32_t w, std::size_t entry, double c) {
                    score_[sets_.pair_of(w, entry)] += c;
                });
            }
            return;
        }
        std::vector<double> totals(pairs.size(), 0.0);
        add_source_rows(
            vertices, pairs.size(), totals, [&] { return BrandesSearch(sets_.vertex_count()); },
            [&](BrandesSearch& search, std::uint32_t s, double* row) {
                search.run(s, each);
                search.accumulate(each, [&](std::uint32_t, std::uint32_t w, std::size_t entry, double c) {
                    row[local_[sets_.pair_of(w, entry)]] += c;
                });
            });
        for (std::size_t i = 0; i < pairs.size(); ++i) score_[pairs[i]] = totals[i];
    }

    // The pair (its lower end's entry) of highest score, the last of equals
    // in pair order; none when no pair is left.
    std::optional<std::size_t> highest() const {
        std::optional<std::size_t> best;
        for (std::uint32_t v = 0; v < sets_.vertex_count(); ++v)
            sets_.each(v, [&](std::uint32_t w, std::size_t e) {
                if (v < w && (!best || score_[e] >= score_[*best])) best = e;
            });
        return best;
    }

private:
    const NeighbourSets& sets_;
    std::vector<double> score_;       // by the pair's lower-end entry
    std::vector<std::size_t> local_;  // entry -> place among the pairs being rescored
    BrandesSearch serial_;
};

}  // namespace

std::vector<std::uint32_t> edge_betweenness_partition(const Adjacency& a, std::uint64_t parts) {
    const std::size_t n = a.vertex_count();
    NeighbourSets sets(a);
    std::vector<std::uint8_t> mark(n, 0);
    std::vector<std::uint32_t> all(n);
    std::iota(all.begin(), all.end(), 0u);
    if (parts >= 2) {
        std::size_t components = 0;
        std::vector<std::uint32_t> reached;
        for (std::uint32_t v = 0; v < n; ++v)
            if (!mark[v]) ++components, reach(sets, v, mark, reached);
        std::fill(mark.begin(), mark.end(), 0);
        EdgeScores scores(sets);
        scores.rescore(all);
        while (const std::optional<std::size_t> pair = scores.highest()) {
            interrupt::poll();
            const std::uint32_t u = static_cast<std::uint32_t>(
                std::upper_bound(sets.offsets.begin(), sets.offsets.end(), *pair) - sets.offsets.begin() - 1);
            const std::uint32_t v = sets.targets[*pair];
            sets.alive[*pair] = sets.alive[sets.partner[*pair]] = 0;
            // Only the component that lost the pair changes its scores.
            std::vector<std::uint32_t> affected;
            reach(sets, u, mark, affected);
            if (!mark[v]) ++components, reach(sets, v, mark, affected);
            for (std::uint32_t w : affected) mark[w] = 0;
            if (components >= parts) break;
            std::sort(affected.begin(), affected.end());
            scores.rescore(affected);
        }
    }
    std::vector<std::uint32_t> label(n);
    std::uint32_t next = 0;
    std::vector<std::uint32_t> component;
    for (std::uint32_t v = 0; v < n; ++v) {
        if (mark[v]) continue;
        component.clear();
        reach(sets, v, mark, component);
        for (std::uint32_t w : component) label[w] = next;
        ++next;
    }
    return label;
}

}  // namespace vf::graph

/*
 * Groups the vertices of an adjacency into communities and scores a given grouping. Both the
 * moving and the scoring first take row lengths as degrees, with m as half their sum, and return
 * early when m is below 1, so later divisions by m are defined. The moving starts with one
 * community per vertex, tallies neighbour labels in a scratch counter and keeps the community
 * totals in step with the labels; its final labels are then made consecutive.
 */
#include "graph/louvain.h"

#include "utilities/flat_hash.h"
#include "utilities/hash.h"
#include "utilities/interrupt.h"

namespace vf::graph {

namespace {

// Counts per label of one vertex's neighbours, labels kept in the order first
// met; cleared after each vertex at the cost of what it held.
class LabelCounts {
public:
    explicit LabelCounts(std::size_t labels) : count_(labels, 0.0), present_(labels, 0) {}
    void add(std::uint32_t label) {
        if (!present_[label]) present_[label] = 1, met_.push_back(label);
        count_[label] += 1.0;
    }
    // A label not met reads as 0, which the sweep relies on when no neighbour shares the vertex's
    // own community.
    double operator[](std::uint32_t label) const noexcept { return count_[label]; }
    const std::vector<std::uint32_t>& met() const noexcept { return met_; }
    void clear() noexcept {
        for (std::uint32_t label : met_) count_[label] = 0.0, present_[label] = 0;
        met_.clear();
    }

private:
    std::vector<double> count_;
    std::vector<std::uint8_t> present_;
    std::vector<std::uint32_t> met_;
};

std::vector<double> degrees(const Adjacency& a, double& m) {
    std::vector<double> k(a.vertex_count());
    double sum = 0.0;
    for (std::uint32_t v = 0; v < k.size(); ++v) sum += k[v] = static_cast<double>(a.degree(v));
    m = 0.5 * sum;
    return k;
}

struct LabelHash {
    std::size_t operator()(std::uint64_t label) const noexcept { return static_cast<std::size_t>(mix_hash(label)); }
};

}  // namespace

// Labels index the table directly, so each must be below the list's size: {3, 1, 3, 0} gives {0,
// 1, 0, 2}.
std::vector<std::uint32_t> renumber(const std::vector<std::uint32_t>& labels) {
    std::vector<std::uint32_t> number(labels.size(), UINT32_MAX);
    std::vector<std::uint32_t> out(labels.size());
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        std::uint32_t& n = number[labels[i]];
        if (n == UINT32_MAX) n = next++;
        out[i] = n;
    }
    return out;
}

std::vector<std::uint32_t> louvain(const Adjacency& a, double resolution, std::uint64_t max_sweeps) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint32_t> label(n);
    for (std::uint32_t i = 0; i < n; ++i) label[i] = i;
    double m = 0.0;
    const std::vector<double> k = degrees(a, m);
    if (n == 0 || m < 1.0 || max_sweeps == 0) return label;
    // Degree totals per community, kept up to date move by move: sums of
    // whole numbers below 2^53, so they equal totals summed afresh.
    std::vector<double> total = k;
    LabelCounts counts(n);
    const double scale = (m + m) * m;
    bool moved = true;
    for (std::uint64_t sweep = 0; moved && sweep < max_sweeps; ++sweep) {
        moved = false;
        for (std::uint32_t i = 0; i < n; ++i) {
            interrupt::poll_every(i);
            const std::uint32_t own = label[i];
            for (std::uint32_t j : a.row(i)) counts.add(label[j]);
            const double ki = k[i];
            const double own_links = counts[own];
            // The vertex's own degree is taken out, so staying and moving are compared as if it
            // belonged to neither community.
            const double own_rest = total[own] - ki;
            std::uint32_t best = own;
            double best_gain = 0.0;
            for (std::uint32_t c : counts.met()) {
                if (c == own) continue;
                // Two vertices with a single join, resolution 1: m = 1 and scale = 2, so vertex 0
                // gains 1 - 1 * 1 * (1 - 0) / 2 = 0.5 and moves.
                const double gain = (counts[c] - own_links) / m - resolution * ki * (total[c] - own_rest) / scale;
                if (gain > best_gain) best = c, best_gain = gain;
            }
            // Must follow the gain loop, which still reads the counts; leftovers would add to the
            // next vertex's.
            counts.clear();
            if (best != own) {
                label[i] = best;
                total[own] -= ki;
                total[best] += ki;
                moved = true;
            }
        }
    }
    return renumber(label);
}

double modularity(const Adjacency& a, const std::vector<std::uint64_t>& labels) {
    const std::size_t n = a.vertex_count();
    if (n == 0 || labels.size() != n) return 0.0;
    double m = 0.0;
    const std::vector<double> k = degrees(a, m);
    if (m < 1.0) return 0.0;
    std::uint64_t inside = 0;
    FlatHashMap<std::uint64_t, double, LabelHash> total;
    for (std::uint32_t i = 0; i < n; ++i) {
        // A join listed in both its ends' rows adds 2 here, matching the 2m it is divided by.
        for (std::uint32_t j : a.row(i)) inside += labels[i] == labels[j];
        const double* t = total.find(labels[i]);
        total.insert_or_assign(labels[i], (t ? *t : 0.0) + k[i]);
    }
    // Whole numbers: below 2^53 (graphs of fewer than 2^25 joins) the sum of
    // squares is exact, so it does not depend on the map's order.
    double squares = 0.0;
    total.for_each_key([&](std::uint64_t label) {
        const double t = *total.find(label);
        squares += t * t;
    });
    const double two_m = m + m;
    // For two joined vertices, one shared label gives (2 - 4 / 2) / 2 = 0, two different labels (0
    // - 2 / 2) / 2 = -0.5.
    return (static_cast<double>(inside) - squares / two_m) / two_m;
}

}  // namespace vf::graph

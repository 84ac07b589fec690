#include "cluster/dbscan.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

#include "cluster/kd_tree.h"
#include "cluster/points.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::Cluster {

namespace {

constexpr std::size_t kGrain = 256;

bool is_finite(const Point3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The neighbourhoods of every point. Points with finite coordinates are found
// through a k-d tree. A point with an infinite or NaN coordinate lies at an
// infinite or NaN squared distance from every other, so it has neighbours only
// when eps² is infinite; those few cases are scanned.
class Neighbourhoods {
public:
    Neighbourhoods(const std::vector<Point3>& points, double r2) : points_(points), r2_(r2) {
        std::vector<std::uint32_t> finite;
        finite.reserve(points.size());
        for (std::uint32_t i = 0; i < points.size(); ++i) {
            interrupt::poll_every(i);
            (is_finite(points[i]) ? finite : others_).push_back(i);
        }
        if (!std::isnan(r2)) tree_.emplace(points, finite);
    }

    // visit(j) for each neighbour j of point i, in no particular order, until
    // visit returns false.
    template <class Visit>
    void for_each(std::uint32_t i, Visit&& visit) const {
        if (!tree_) return;
        const Point3& p = points_[i];
        const bool everything = r2_ == std::numeric_limits<double>::infinity();
        if (is_finite(p)) {
            bool going = true;
            tree_->for_each_within(p, r2_, [&](std::uint32_t j) { return j == i || (going = visit(j)); });
            if (going && everything) scan(i, others_, visit);
        } else if (everything) {
            for (std::uint32_t j = 0; j < points_.size(); ++j)
                if (j != i && squared_distance(p, points_[j].x, points_[j].y, points_[j].z) <= r2_ && !visit(j)) return;
        }
    }

private:
    template <class Visit>
    void scan(std::uint32_t i, const std::vector<std::uint32_t>& list, Visit& visit) const {
        const Point3& p = points_[i];
        for (std::uint32_t j : list)
            if (j != i && squared_distance(p, points_[j].x, points_[j].y, points_[j].z) <= r2_ && !visit(j)) return;
    }

    const std::vector<Point3>& points_;
    double r2_;
    std::vector<std::uint32_t> others_;
    std::optional<KdTree> tree_;
};

// A union-find forest that threads may join concurrently: a root is only ever
// linked under a smaller root, so each tree's root is its smallest index and
// the final forest does not depend on the timing. Not the sequential
// UnionFind (utilities/union_find.h): that one is for one thread, and its
// callers never read which root wins, while the labels below do.
class ConcurrentForest {
public:
    explicit ConcurrentForest(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i) parent_[i].store(static_cast<std::uint32_t>(i), std::memory_order_relaxed);
    }

    std::uint32_t find(std::uint32_t x) {
        for (;;) {
            std::uint32_t p = parent_[x].load(std::memory_order_acquire);
            if (p == x) return x;
            const std::uint32_t g = parent_[p].load(std::memory_order_acquire);
            if (g != p) parent_[x].compare_exchange_weak(p, g, std::memory_order_acq_rel);  // path halving
            x = g;
        }
    }

    void unite(std::uint32_t a, std::uint32_t b) {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b) return;
            if (a < b) std::swap(a, b);
            std::uint32_t expected = a;
            if (parent_[a].compare_exchange_strong(expected, b, std::memory_order_acq_rel)) return;
        }
    }

private:
    std::vector<std::atomic<std::uint32_t>> parent_;
};

}  // namespace

std::vector<std::int32_t> dbscan(const std::vector<Point3>& points, double eps, std::uint64_t min_samples) {
    check_point_count(points.size());
    const std::size_t n = points.size();
    std::vector<std::int32_t> labels(n, -1);
    if (n == 0 || min_samples > n - 1) return labels;  // no point can be a core point
    const Neighbourhoods neighbours(points, eps * eps);

    // Core points, counting neighbours only as far as the threshold.
    std::vector<char> core(n, 1);
    if (min_samples > 0) {
        parallel::for_each_in_long_pieces(n, kGrain, [&](std::size_t i) {
            interrupt::poll();
            std::uint64_t count = 0;
            neighbours.for_each(static_cast<std::uint32_t>(i), [&](std::uint32_t) { return ++count < min_samples; });
            core[i] = count >= min_samples;
        });
    }

    // Clusters: core points joined to their core neighbours, each pair once
    // (from its higher index).
    ConcurrentForest forest(n);
    parallel::for_each_in_long_pieces(n, kGrain, [&](std::size_t i) {
        interrupt::poll();
        if (!core[i]) return;
        const auto self = static_cast<std::uint32_t>(i);
        neighbours.for_each(self, [&](std::uint32_t j) {
            if (j < self && core[j]) forest.unite(self, j);
            return true;
        });
    });
    std::int32_t next = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        if (!core[i]) continue;
        const std::uint32_t root = forest.find(i);  // the lowest-index core point of its cluster
        labels[i] = root == i ? next++ : labels[root];
    }

    // Border points join the first cluster that reaches them.
    parallel::for_each_in_long_pieces(n, kGrain, [&](std::size_t i) {
        interrupt::poll();
        if (core[i]) return;
        std::int32_t first = -1;
        neighbours.for_each(static_cast<std::uint32_t>(i), [&](std::uint32_t j) {
            if (core[j] && (first < 0 || labels[j] < first)) first = labels[j];
            return true;
        });
        labels[i] = first;
    });
    return labels;
}

}  // namespace vf::Cluster

#include "cluster/reachability_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "cluster/kd_tree.h"
#include "cluster/points.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::Cluster::hdbscan {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_finite(const Point3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool has_nan(const Point3& p) noexcept { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// Which axes of a point without NaN are +inf (1) or -inf (2), as a base-3 number.
int infinity_pattern(const Point3& p) noexcept {
    auto digit = [](double v) { return v == kInf ? 1 : v == -kInf ? 2 : 0; };
    return digit(p.x) + 3 * digit(p.y) + 9 * digit(p.z);
}

// Two such points are at a NaN distance exactly when some axis holds the same
// infinity in both (inf - inf); otherwise at an infinite one.
bool nan_apart(int a, int b) noexcept {
    for (int axis = 0; axis < 3; ++axis, a /= 3, b /= 3)
        if (a % 3 != 0 && a % 3 == b % 3) return true;
    return false;
}

}  // namespace

std::vector<double> core_distances(const std::vector<Point3>& points, std::size_t k) {
    check_point_count(points.size());
    const std::size_t n = points.size();
    std::vector<double> core(n, 0.0);
    if (k == 0) return core;  // position 0 is the point's own 0

    // A distance from a point with finite coordinates to one with an infinite
    // coordinate is infinite, to one with a NaN coordinate NaN. So a finite
    // point's sorted row is its distances to the finite points, then infinity
    // once per point without NaN, then NaN; the tree serves the first part.
    std::vector<std::uint32_t> finite;
    std::vector<std::uint32_t> others;
    std::array<std::size_t, 27> patterns{};
    std::size_t without_nan = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (is_finite(points[i])) {
            finite.push_back(i);
        } else {
            others.push_back(i);
            if (!has_nan(points[i])) {
                ++without_nan;
                ++patterns[static_cast<std::size_t>(infinity_pattern(points[i]))];
            }
        }
    }
    if (k < finite.size() && (k + 1) * 16 >= finite.size()) {
        // So many neighbours that the tree would visit nearly every point for
        // each query: select from a scan instead.
        parallel::reduce_in_pieces(finite.size(), 64, [&](std::size_t begin, std::size_t end) {
            std::vector<double> row(finite.size());
            for (std::size_t f = begin; f < end; ++f) {
                interrupt::poll();
                const Point3& a = points[finite[f]];
                for (std::size_t g = 0; g < finite.size(); ++g) {
                    const Point3& b = points[finite[g]];
                    row[g] = squared_distance(a, b.x, b.y, b.z);
                }
                std::nth_element(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k), row.end());
                core[finite[f]] = std::sqrt(row[k]);
            }
            return 0;
        }, [](int, int) { return 0; });
    } else {
        const KdTree tree(points, finite);
        parallel::for_each_in_pieces(finite.size(), 64, [&](std::size_t f) {
            interrupt::poll_every<4>(f);
            const std::uint32_t i = finite[f];
            if (k < finite.size()) core[i] = std::sqrt(tree.kth_smallest_squared(points[i], k + 1));
            else core[i] = k < finite.size() + without_nan ? kInf : kNaN;
        });
    }
    // A point with a NaN coordinate is NaN away from every other; one with an
    // infinity is infinitely far from the finite points and from the points
    // whose infinities it does not share, NaN away from the rest.
    for (std::uint32_t i : others) {
        if (has_nan(points[i])) {
            core[i] = kNaN;
            continue;
        }
        const int mine = infinity_pattern(points[i]);
        std::size_t reachable = finite.size();
        for (int p = 0; p < 27; ++p)
            if (!nan_apart(mine, p)) reachable += patterns[static_cast<std::size_t>(p)];
        core[i] = k <= reachable ? kInf : kNaN;
    }
    return core;
}

namespace {

// A squared distance above this bound gives a distance above `reach` after
// rounding, so the square root can be skipped: the margin is far above the
// rounding of the square and the root. Tiny or huge reaches (whose square
// leaves the normal range) and NaN get no bound.
double skip_bound(double reach) noexcept {
    const double square = reach * reach;
    return reach >= 1e-150 && square <= kLargest ? square * (1.0 + 1e-12) : kInf;
}

// The points outside the tree, in index order, with their reach so far, its
// skip bound and the tree point it comes from. A point that has joined keeps
// its slot with a NaN reach (which every comparison passes over) until the
// list is compacted.
struct Outside {
    std::vector<std::uint32_t> id;
    std::vector<double> x, y, z, core, reach, bound;
    std::vector<std::uint32_t> from;
    std::size_t joined = 0;

    void compact() {
        std::size_t kept = 0;
        for (std::size_t p = 0; p < id.size(); ++p) {
            if (std::isnan(reach[p])) continue;
            id[kept] = id[p];
            x[kept] = x[p];
            y[kept] = y[p];
            z[kept] = z[p];
            core[kept] = core[p];
            reach[kept] = reach[p];
            bound[kept] = bound[p];
            from[kept] = from[p];
            ++kept;
        }
        for (auto* v : {&x, &y, &z, &core, &reach, &bound}) v->resize(kept);
        id.resize(kept);
        from.resize(kept);
        joined = 0;
    }
};

// max(distance, core a, core b), a NaN core distance passed over. A NaN
// distance (a NaN coordinate, or the same infinity on both sides) stays NaN:
// such points never reach each other, or a NaN point would reach every point
// at that point's core distance and join clusters that lie far apart. Without
// NaN coordinates or core distances the plain comparison is the same and
// cheaper.
template <bool kMayBeNaN>
inline double reach(double dx, double dy, double dz, double core_a, double core_b) noexcept {
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if constexpr (kMayBeNaN) {
        return std::isnan(d) ? d : std::fmax(std::fmax(d, core_a), core_b);
    } else {
        const double m = core_a > d ? core_a : d;
        return core_b > m ? core_b : m;
    }
}

// Lowers the reach of every outside point by the new tree point (jx, jy, jz)
// and returns the slot of the smallest reach below the largest finite double
// (first in index order on ties), or the list's size when there is none.
template <bool kMayBeNaN>
std::size_t join_and_pick(Outside& o, std::uint32_t j, double jx, double jy, double jz, double jcore) {
    double smallest = kLargest;
    const std::size_t m = o.id.size();
    std::size_t pick = m;
    for (std::size_t p = 0; p < m; ++p) {
        double current = o.reach[p];
        const double dx = o.x[p] - jx, dy = o.y[p] - jy, dz = o.z[p] - jz;
        // Most points lie farther from the new tree point than their reach.
        if (!(dx * dx + dy * dy + dz * dz > o.bound[p])) {
            const double r = reach<kMayBeNaN>(dx, dy, dz, jcore, o.core[p]);
            if (r < current) {
                current = r;
                o.reach[p] = r;
                o.bound[p] = skip_bound(r);
                o.from[p] = j;
            } else if (r == current && j < o.from[p]) {
                o.from[p] = j;
            }
        }
        if (current < smallest) {
            smallest = current;
            pick = p;
        }
    }
    return pick;
}

template <bool kMayBeNaN>
std::vector<TreeEdge> prim(const std::vector<Point3>& points, const std::vector<double>& core) {
    const std::size_t n = points.size();
    std::vector<TreeEdge> tree;
    if (n < 2) return tree;
    tree.reserve(n - 1);
    Outside o;
    o.id.reserve(n - 1);
    for (auto* v : {&o.x, &o.y, &o.z, &o.core}) v->reserve(n - 1);
    for (std::uint32_t t = 1; t < n; ++t) {
        o.id.push_back(t);
        o.x.push_back(points[t].x);
        o.y.push_back(points[t].y);
        o.z.push_back(points[t].z);
        o.core.push_back(core[t]);
    }
    // Point 0 is the first tree point.
    o.reach.resize(n - 1);
    o.bound.resize(n - 1);
    o.from.assign(n - 1, 0);
    for (std::size_t p = 0; p < o.id.size(); ++p) {
        o.reach[p] = reach<kMayBeNaN>(o.x[p] - points[0].x, o.y[p] - points[0].y, o.z[p] - points[0].z, core[0],
                                      o.core[p]);
        o.bound[p] = skip_bound(o.reach[p]);
    }
    std::size_t pick = o.id.size();
    double smallest = kLargest;
    for (std::size_t p = 0; p < o.id.size(); ++p)
        if (o.reach[p] < smallest) smallest = o.reach[p], pick = p;
    while (pick < o.id.size()) {
        interrupt::poll();
        const std::uint32_t j = o.id[pick];
        tree.push_back({o.from[pick], j, o.reach[pick]});
        const double jx = o.x[pick], jy = o.y[pick], jz = o.z[pick], jcore = o.core[pick];
        o.reach[pick] = kNaN;
        o.bound[pick] = -kInf;  // every square passes the bound: nothing computed
        if (++o.joined * 2 > o.id.size()) o.compact();
        pick = join_and_pick<kMayBeNaN>(o, j, jx, jy, jz, jcore);
    }
    return tree;
}

}  // namespace

std::vector<TreeEdge> spanning_tree(const std::vector<Point3>& points, const std::vector<double>& core) {
    check_point_count(points.size());
    bool plain = true;
    for (std::size_t i = 0; i < points.size() && plain; ++i) plain = is_finite(points[i]) && !std::isnan(core[i]);
    return plain ? prim<false>(points, core) : prim<true>(points, core);
}

}  // namespace vf::Cluster::hdbscan

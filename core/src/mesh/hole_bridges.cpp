#include "mesh/polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/plane_frame.h"

namespace vf::polygon {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

double signed_area(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Flat& a = f[ring[i]];
        const Flat& b = f[ring[(i + 1) % ring.size()]];
        sum += a.s * b.t - b.s * a.t;
    }
    return 0.5 * sum;
}

std::size_t rightmost(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < ring.size(); ++i)
        if (f[ring[i]].s > f[ring[best]].s) best = i;
    return best;
}

double cross(const Flat& o, const Flat& a, const Flat& b) {
    return (a.s - o.s) * (b.t - o.t) - (a.t - o.t) * (b.s - o.s);
}

// Whether m lies in the polygon's angle at ring position k, strictly (or on
// its sides too when `closed`); the ring runs counter-clockwise.
bool sees(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, std::size_t k, const Flat& m,
          bool closed) {
    const std::size_t n = ring.size();
    const Flat& q = f[ring[k]];
    const Flat& prev = f[ring[(k + n - 1) % n]];
    const Flat& next = f[ring[(k + 1) % n]];
    const double to_next = cross(q, next, m), from_prev = cross(q, m, prev);
    if (cross(q, next, prev) > 0.0)  // convex: between the two sides
        return closed ? to_next >= 0.0 && from_prev >= 0.0 : to_next > 0.0 && from_prev > 0.0;
    // reflex or straight: anywhere but the outer wedge between them
    return closed ? !(to_next < 0.0 && from_prev < 0.0) : !(to_next <= 0.0 && from_prev <= 0.0);
}

// A ring that already holds bridges passes their ends twice: the bridge
// must leave from the copy whose angle holds m, or it would cross the ring.
std::uint32_t choose_copy(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, std::uint32_t target,
                          const Flat& m) {
    std::vector<std::uint32_t> copies;
    for (std::size_t k = 0; k < ring.size(); ++k)
        if (ring[k] == ring[target]) copies.push_back(static_cast<std::uint32_t>(k));
    if (copies.size() < 2) return target;
    for (bool closed : {false, true})
        for (std::uint32_t k : copies)
            if (sees(f, ring, k, m, closed)) return k;
    return target;
}

// The ring position a bridge from `m` (the hole's rightmost point) can reach:
// the nearer end of the first ring edge hit by the ray towards +s, or a ring
// corner inside the triangle between m, the hit and that end, whichever is
// closest in angle to the ray. kNone when the ray hits nothing.
std::uint32_t bridge_target(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, const Flat& m) {
    const std::size_t n = ring.size();
    double best_x = std::numeric_limits<double>::infinity();
    std::uint32_t target = kNone;
    // Only edges running towards +t face the ray from inside a ring that runs
    // counter-clockwise; that also picks the right copy of a bridge's ends.
    auto consider = [&](double x, std::size_t position) {
        if (x >= m.s && x < best_x) {
            best_x = x;
            target = static_cast<std::uint32_t>(position);
        }
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t k1 = (k + 1) % n;
        const Flat& a = f[ring[k]];
        const Flat& b = f[ring[k1]];
        if (!(a.t < b.t) || m.t < a.t || m.t > b.t) continue;
        if (a.t == m.t) consider(a.s, k);
        else if (b.t == m.t) consider(b.s, k1);
        else consider(a.s + (m.t - a.t) * (b.s - a.s) / (b.t - a.t), a.s > b.s ? k : k1);
    }
    if (target == kNone) return kNone;
    const Flat p = f[ring[target]];
    if (p.t == m.t) return target;
    // Corners inside the triangle (m, hit, p) may hide p from m.
    const Flat hit{best_x, m.t};
    auto side = [](const Flat& o, const Flat& a, const Flat& b) {
        return (a.s - o.s) * (b.t - o.t) - (a.t - o.t) * (b.s - o.s);
    };
    const double orient = side(m, hit, p);
    double best_angle = std::fabs(p.t - m.t) / (p.s - m.s);
    double best_dist = p.s - m.s;
    for (std::size_t k = 0; k < n; ++k) {
        const Flat& q = f[ring[k]];
        if (k == target || q.s <= m.s) continue;
        double s1 = side(m, hit, q) * orient, s2 = side(hit, p, q) * orient, s3 = side(p, m, q) * orient;
        if (s1 < 0.0 || s2 < 0.0 || s3 < 0.0) continue;
        double angle = std::fabs(q.t - m.t) / (q.s - m.s);
        double dist = q.s - m.s;
        if (angle < best_angle || (angle == best_angle && dist < best_dist)) {
            best_angle = angle;
            best_dist = dist;
            target = static_cast<std::uint32_t>(k);
        }
    }
    return choose_copy(f, ring, target, m);
}

}  // namespace

std::vector<std::uint32_t> bridge_holes(const std::vector<Point3>& points, const std::vector<std::uint32_t>& outer,
                                        const std::vector<std::vector<std::uint32_t>>& holes, const Point3& normal) {
    if (outer.empty()) return outer;
    const std::vector<Flat> f = flatten(points, normal, points[outer[0]]);
    std::vector<std::vector<std::uint32_t>> rings;
    for (const auto& h : holes)
        if (h.size() >= 3) rings.push_back(h);
    // Rightmost holes first, so every ray meets the outer ring or a hole
    // already joined to it.
    std::stable_sort(rings.begin(), rings.end(), [&](const auto& a, const auto& b) {
        return f[a[rightmost(f, a)]].s > f[b[rightmost(f, b)]].s;
    });
    std::vector<std::uint32_t> ring = outer;
    for (auto& hole : rings) {
        if (signed_area(f, hole) > 0.0) std::reverse(hole.begin(), hole.end());  // holes run clockwise
        const std::size_t m = rightmost(f, hole);
        const std::uint32_t target = bridge_target(f, ring, f[hole[m]]);
        if (target == kNone) continue;
        std::vector<std::uint32_t> joined;
        joined.reserve(ring.size() + hole.size() + 2);
        joined.insert(joined.end(), ring.begin(), ring.begin() + target + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
        joined.insert(joined.end(), ring.begin() + target, ring.end());
        ring = std::move(joined);
    }
    return ring;
}

}  // namespace vf::polygon

#include "geometry/ring_geometry.h"

#include <algorithm>
#include <cmath>

namespace vf::Ring {

namespace {

// The larger of a bound and a candidate; a NaN candidate is passed over.
double widen(double bound, double candidate) { return candidate > bound ? candidate : bound; }

// What sums of a list are taken relative to: its first point, or the origin
// when that is not finite (so that infinite coordinates still sum to
// infinities rather than to differences of them).
Point3 reference(std::span<const Point3> points) { return vec::finite(points[0]) ? points[0] : Point3{}; }

}  // namespace

double magnitude(Point3 p) { return widen(widen(widen(0.0, std::fabs(p.x)), std::fabs(p.y)), std::fabs(p.z)); }

double magnitude(std::span<const Point3> points) {
    double m = 0.0;
    for (const Point3& p : points) m = widen(m, magnitude(p));
    return m;
}

namespace {

// The Newell sum of a ring; its bounds (magnitude and walk) only when asked,
// the vector the same either way.
template <bool kBounds>
NewellSum newell_sum(std::span<const Point3> ring) {
    const std::size_t n = ring.size();
    NewellSum out;
    if (n < 3) return out;
    const Point3 origin = reference(ring);
    double nx = 0.0, ny = 0.0, nz = 0.0, walk = 0.0, m = 0.0;
    // One term per point a and its successor b; a's magnitude is read with it.
    auto term = [&](Point3 a, Point3 b) {
        if constexpr (kBounds) m = widen(m, magnitude(a));
        a = vec::sub(a, origin);
        b = vec::sub(b, origin);
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        nx += dy * (a.z + b.z);
        ny += dz * (a.x + b.x);
        nz += dx * (a.y + b.y);
        if constexpr (kBounds) walk += (std::fabs(dx) + std::fabs(dy)) + std::fabs(dz);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) term(ring[i], ring[i + 1]);
    term(ring[n - 1], ring[0]);
    out.vector = {nx, ny, nz};
    out.magnitude = m;
    out.walk = walk;
    return out;
}

}  // namespace

NewellSum newell(std::span<const Point3> ring) { return newell_sum<true>(ring); }

Point3 newell_vector(std::span<const Point3> ring) { return newell_sum<false>(ring).vector; }

double zero_area_threshold(const NewellSum& sum) {
    // Moving each point by e changes the Newell vector by at most
    // sum |e_i| |p_(i+1) - p_(i-1)|, which is below 2 |e| times the walk.
    return std::max(1e-10, kRoundingPerMagnitude * sum.magnitude * sum.walk);
}

std::optional<Point3> newell_normal(std::span<const Point3> ring) {
    if (ring.size() < 3) return std::nullopt;
    const NewellSum sum = newell(ring);
    const double len = vec::length(sum.vector);
    if (len < zero_area_threshold(sum)) return std::nullopt;
    return Point3{sum.vector.x / len, sum.vector.y / len, sum.vector.z / len};
}

double enclosed_area(std::span<const Point3> ring) {
    std::optional<Point3> normal = newell_normal(ring);
    if (!normal) return 0.0;
    return std::fabs(signed_area(ring, *normal));
}

double signed_area(std::span<const Point3> ring, Point3 normal) {
    const std::size_t n = ring.size();
    if (n < 3) return 0.0;
    const Point3 origin = reference(ring);
    auto term = [&](Point3 a, Point3 b) { return vec::cross(vec::sub(a, origin), vec::sub(b, origin)); };
    Point3 sum{};
    for (std::size_t i = 0; i + 1 < n; ++i) sum = vec::add(sum, term(ring[i], ring[i + 1]));
    sum = vec::add(sum, term(ring[n - 1], ring[0]));
    return vec::dot(normal, sum) * 0.5;
}

bool same_way_round(std::span<const Point3> outline, std::span<const Point3> hole) {
    const std::optional<Point3> n = newell_normal(hole);
    return n && vec::dot(*n, newell_vector(outline)) > 0.0;
}

Point3 mean(std::span<const Point3> points) {
    if (points.empty()) return {};
    const Point3 origin = reference(points);
    Point3 sum{};
    for (const Point3& p : points) sum = vec::add(sum, vec::sub(p, origin));
    const double count = static_cast<double>(points.size());
    return vec::add(origin, Point3{sum.x / count, sum.y / count, sum.z / count});
}

double normal_leverage(const NewellSum& sum) {
    const double twice_area = vec::length(sum.vector);
    if (!(twice_area > 0.0)) return 1.0;
    return 1.0 + sum.walk * sum.walk / (4.0 * twice_area);
}

double plane_slack(double magnitude, double leverage) {
    // A point and the plane's origin each carry their own rounding, up to
    // sqrt(3) m 2^-53; the Newell vector's error, up to twice that times the
    // walk, turns the normal, and over distances up to half the walk that
    // moves the plane by the walk^2 / |vector| part of the leverage.
    return std::max(1e-10, kRoundingPerMagnitude * magnitude * leverage);
}

BoundingBox bounds(std::span<const Point3> points) {
    if (points.empty()) return {};
    BoundingBox b{points[0].x, points[0].y, points[0].z, points[0].x, points[0].y, points[0].z};
    // (candidate < bound) is false for NaN on either side, so a NaN never wins.
    auto lower = [](double& bound, double c) { bound = c < bound ? c : bound; };
    auto upper = [](double& bound, double c) { bound = c > bound ? c : bound; };
    for (const Point3& p : points) {
        lower(b[0], p.x);
        lower(b[1], p.y);
        lower(b[2], p.z);
        upper(b[3], p.x);
        upper(b[4], p.y);
        upper(b[5], p.z);
    }
    return b;
}

PlaneFrame PlaneFrame::make(Point3 origin, Point3 n) {
    Point3 a = std::fabs(n.x) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
    Point3 axn = vec::cross(a, n);
    Point3 u = vec::scale(axn, 1.0 / vec::length(axn));
    return {origin, u, vec::cross(n, u)};
}

std::pair<double, double> PlaneFrame::map(Point3 p) const {
    Point3 d = vec::sub(p, origin);
    return {vec::dot(u, d), vec::dot(v, d)};
}

bool contains(const PlaneFrame& frame, std::span<const Point3> ring, std::pair<double, double> p) {
    const std::size_t n = ring.size();
    if (n == 0) return false;
    std::vector<std::pair<double, double>> mapped;
    mapped.reserve(n);
    for (const Point3& q : ring) mapped.push_back(frame.map(q));
    const auto [px, py] = p;
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [xi, yi] = mapped[i];
        const auto [xj, yj] = mapped[i + 1 == n ? 0 : i + 1];
        if ((py < yi) != (py < yj) && xi + (py - yi) * (xj - xi) / (yj - yi) > px) inside = !inside;
    }
    return inside;
}

}  // namespace vf::Ring

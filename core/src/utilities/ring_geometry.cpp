/*
 * Measures closed rings of 3D points and tests whether a point lies inside one. A ring lists its
 * corners once; the loops add the edge from last to first themselves. The Newell sum gives the
 * normal, which enclosed_area passes on to signed_area, while contains works on 2D coordinates
 * taken from a PlaneFrame. Rings too small to measure give zero or no value.
 */
#include "utilities/ring_geometry.h"

#include <cmath>

namespace vf::Ring {

Point3 newell_vector(const std::vector<Point3>& ring) {
    const std::size_t n = ring.size();
    if (n < 3) return {};
    double nx = 0.0, ny = 0.0, nz = 0.0;
    auto term = [&](const Point3& a, const Point3& b) {
        // Summed over the closed ring, this yields a vector along the normal, twice the area long:
        // the unit square (0,0), (1,0), (1,1), (0,1) at z = 0 gives (0, 0, 2).
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) term(ring[i], ring[i + 1]);
    term(ring[n - 1], ring[0]);
    return {nx, ny, nz};
}

std::optional<Point3> newell_normal(const std::vector<Point3>& ring) {
    if (ring.size() < 3) return std::nullopt;
    const Point3 sum = newell_vector(ring);
    const double len = vec::length(sum);
    // Collinear or coincident points sum to almost nothing, and dividing by that length would give
    // a meaningless direction.
    if (len < 1e-10) return std::nullopt;
    return Point3{sum.x / len, sum.y / len, sum.z / len};
}

double enclosed_area(const std::vector<Point3>& ring) {
    std::optional<Point3> normal = newell_normal(ring);
    if (!normal) return 0.0;
    return std::fabs(signed_area(ring, *normal));
}

double signed_area(const std::vector<Point3>& ring, Point3 normal) {
    const std::size_t n = ring.size();
    if (n < 3) return 0.0;
    Point3 sum{};
    for (std::size_t i = 0; i + 1 < n; ++i) sum = vec::add(sum, vec::cross(ring[i], ring[i + 1]));
    sum = vec::add(sum, vec::cross(ring[n - 1], ring[0]));
    // Positive when the ring runs counterclockwise seen from the tip of normal, which must have
    // unit length for the result to be an area.
    return vec::dot(normal, sum) * 0.5;
}

Point3 mean(const std::vector<Point3>& points) {
    if (points.empty()) return {};
    Point3 sum{};
    for (const Point3& p : points) sum = vec::add(sum, p);
    const double count = static_cast<double>(points.size());
    return {sum.x / count, sum.y / count, sum.z / count};
}

BoundingBox bounds(const std::vector<Point3>& points) {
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
    // The helper axis must not be nearly parallel to n, or the cross product shrinks towards zero
    // and u cannot be normalized. For a unit n of (1, 0, 0) the y axis is taken, giving u = (0, 0,
    // -1) and v = (0, 1, 0).
    Point3 a = std::fabs(n.x) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
    Point3 axn = vec::cross(a, n);
    Point3 u = vec::scale(axn, 1.0 / vec::length(axn));
    return {origin, u, vec::cross(n, u)};
}

std::pair<double, double> PlaneFrame::map(Point3 p) const {
    Point3 d = vec::sub(p, origin);
    return {vec::dot(u, d), vec::dot(v, d)};
}

bool contains(const PlaneFrame& frame, const std::vector<Point3>& ring, std::pair<double, double> p) {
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
        // Counts edges crossed by a ray towards larger x; an odd count means inside. A corner
        // exactly at py counts as below, so a crossing shared by two edges is not counted twice,
        // and horizontal edges drop out before the division by yj - yi.
        if ((py < yi) != (py < yj) && xi + (py - yi) * (xj - xi) / (yj - yi) > px) inside = !inside;
    }
    return inside;
}

}  // namespace vf::Ring

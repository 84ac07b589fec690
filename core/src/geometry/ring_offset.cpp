#include "geometry/ring_offset.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "utilities/interrupt.h"

namespace vf::Ring {

namespace {

// The unit in-plane left normal of each edge (i to i + 1, the last closing the
// ring); none for an edge without extent across n.
std::vector<std::optional<Point3>> edge_normals(const std::vector<Point3>& ring, Point3 n) {
    const std::size_t m = ring.size();
    std::vector<std::optional<Point3>> out(m);
    for (std::size_t i = 0; i < m; ++i) {
        interrupt::poll_every(i);
        const Point3 left = vec::normalize_or_zero(vec::cross(n, vec::sub(ring[(i + 1) % m], ring[i])));
        if (vec::length_squared(left) > 0.0) out[i] = left;
    }
    return out;
}

}  // namespace

std::vector<Point3> offset_in_plane(const std::vector<Point3>& ring, Point3 n, double distance, double miter_limit) {
    const std::size_t m = ring.size();
    const std::vector<std::optional<Point3>> own = edge_normals(ring, n);
    // Borrowing starts from the last edge that has a normal, so the ring's
    // first edges inherit across the closing corner.
    std::size_t last = m;
    while (last > 0 && !own[last - 1]) --last;
    if (last == 0) return ring;
    std::vector<Point3> normal(m);
    Point3 carried = *own[last - 1];
    for (std::size_t i = 0; i < m; ++i) normal[i] = own[i] ? (carried = *own[i]) : carried;

    const double limit = std::fabs(miter_limit * distance);
    std::vector<Point3> out;
    out.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
        interrupt::poll_every(i);
        const Point3 in = normal[i == 0 ? m - 1 : i - 1], leave = normal[i];
        const Point3 sum = vec::add(in, leave);
        Point3 step = vec::scale(in, distance);  // a full fold-back has no bisector
        if (vec::length_squared(sum) >= 1e-10 * 1e-10) {
            const Point3 b = vec::scale(sum, 1.0 / vec::length(sum));
            double along = distance / std::max(std::fabs(vec::dot(in, b)), 0.001);
            if (std::fabs(along) > limit) along = distance;
            step = vec::scale(b, along);
        }
        out.push_back(vec::add(ring[i], step));
    }
    return out;
}

}  // namespace vf::Ring

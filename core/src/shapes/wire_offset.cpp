#include "shapes/wire_offset.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "topology/edge.h"
#include "topology/face.h"
#include "shapes/shape_build.h"
#include "utilities/vec3.h"
#include "topology/wire.h"

namespace vf::Wire {

namespace {

// Unit left normal in the XY plane of each edge, taken in the direction the
// wire walks it; none for an edge without XY extent.
std::vector<std::optional<Point3>> walked_normals(const TopologyStore& s, WireHandle w) {
    const std::vector<EdgeHandle> edge_list = edges(s, w);
    const std::vector<bool> flags = orientations(s, w);
    std::vector<std::optional<Point3>> out;
    out.reserve(edge_list.size());
    for (std::size_t i = 0; i < edge_list.size(); ++i) {
        Point3 d = vec::sub(Edge::end_point(s, edge_list[i]), Edge::start_point(s, edge_list[i]));
        if (i < flags.size() && !flags[i]) d = vec::scale(d, -1.0);
        const Point3 u = vec::normalize_or_zero(d);
        const double xy = std::sqrt(u.x * u.x + u.y * u.y);
        if (xy < 1e-10) out.emplace_back();
        else out.push_back(Point3{-u.y / xy, u.x / xy, 0.0});
    }
    return out;
}

// Fills every missing normal from the nearest edge before it that has one
// (wrapping round a closed wire), else from the nearest after it. With no
// normal at all the wire has no XY extent and every normal stays zero.
std::vector<Point3> borrowed_normals(const std::vector<std::optional<Point3>>& own, bool closed) {
    const std::size_t m = own.size();
    std::vector<Point3> out(m);
    std::size_t first = 0;
    while (first < m && !own[first]) ++first;
    if (first == m) return out;
    Point3 carried = *own[first];
    if (closed)  // the last normal before `first` walking backwards round the ring
        for (std::size_t k = m; k-- > first;)
            if (own[k]) {
                carried = *own[k];
                break;
            }
    for (std::size_t i = 0; i < m; ++i) {
        if (own[i]) carried = *own[i];
        out[i] = carried;
    }
    return out;
}

}  // namespace

WireHandle by_offset(TopologyStore& s, WireHandle w, double offset, double miter_threshold) {
    const std::vector<VertexHandle> ring = vertices(s, w);
    if (ring.size() < 2) return w;
    const bool closed = is_closed(s, w);
    const std::vector<Point3> normal = borrowed_normals(walked_normals(s, w), closed);
    const std::size_t m = normal.size();
    const double limit = std::fabs(miter_threshold * offset);
    const std::vector<Point3> points = shape::points_of(s, ring);

    auto plain = [&](Point3 p, Point3 n) { return Point3{p.x + n.x * offset, p.y + n.y * offset, p.z}; };
    auto mitred = [&](Point3 p, Point3 prev, Point3 next) {
        const Point3 sum = vec::add(prev, next);
        // A full fold-back has no bisector: the corner takes the incoming edge's offset.
        if (vec::length_squared(sum) < 1e-10 * 1e-10) return plain(p, prev);
        const double len = vec::length(sum);
        const Point3 b{sum.x / len, sum.y / len, sum.z / len};
        const double den = std::max(std::fabs(vec::dot(prev, b)), 0.001);
        double length = offset / den;
        if (std::fabs(length) > limit) length = offset;
        return Point3{p.x + b.x * length, p.y + b.y * length, p.z};
    };

    std::vector<Point3> moved = shape::reserved<Point3>(points.size());
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        const Point3 p = points[i];
        const Point3 next = normal[std::min(m - 1, i)];
        if (closed) moved.push_back(mitred(p, normal[i == 0 ? m - 1 : std::min(m - 1, i - 1)], next));
        else if (i == 0) moved.push_back(plain(p, normal[0]));
        else if (i == last) moved.push_back(plain(p, normal[m - 1]));
        else moved.push_back(mitred(p, normal[std::min(m - 1, i - 1)], next));
    }
    return shape::wire_through(s, moved, closed);
}

WireHandle project(TopologyStore& s, WireHandle w, FaceHandle f, Point3 direction) {
    const std::vector<VertexHandle> ring = vertices(s, w);
    const bool closed = is_closed(s, w);
    if (ring.size() < 2) throw KernelError("Wire requires at least 2 vertices");
    const Point3 n = Face::normal(s, f).value_or(Point3{0.0, 0.0, 1.0});
    const Point3 c = Face::center_of_mass(s, f);
    const double dd = vec::length_squared(direction);
    if (!std::isfinite(dd)) throw KernelError("Projection direction is not finite");
    const double len = std::sqrt(dd);
    const Point3 d = dd >= 1e-10 ? Point3{direction.x / len, direction.y / len, direction.z / len} : n;
    const double den = vec::dot(d, n);
    if (!(std::fabs(den) >= 1e-10))
        throw KernelError("Projection direction is parallel to the face's plane");
    const std::vector<Point3> points = shape::points_of(s, ring);
    std::vector<Point3> moved = shape::reserved<Point3>(points.size());
    for (const Point3& p : points) {
        const double t = vec::dot(vec::sub(c, p), n) / den;
        moved.push_back(vec::add(p, vec::scale(d, t)));
    }
    return shape::wire_through(s, moved, closed);
}

}  // namespace vf::Wire

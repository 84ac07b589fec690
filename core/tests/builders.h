// Small solids and faces built straight from the store's writers, for the
// kernel tests and benchmarks.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "topology/cell.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/views.h"
#include "topology/wire.h"

namespace vf::testing {

// f(record) for every record of kind K from position `from` on, in table
// order, under a view of that kind.
template <TopologyKind K, class F>
void for_each_record(const TopologyStore& s, F&& f, std::size_t from = 0) {
    ReadView<K> view(s);
    for (std::size_t i = from; i < view.template count<K>(); ++i) f(view.template by_index<K>(i));
}

// f(record) for the record of kind K at position i.
template <TopologyKind K, class F>
auto record_at(const TopologyStore& s, std::size_t i, F&& f) {
    ReadView<K> view(s);
    return f(view.template by_index<K>(i));
}

template <TopologyKind K>
std::size_t record_count(const TopologyStore& s) {
    return s.stats()[static_cast<unsigned>(K)];
}

using Profile = std::vector<std::pair<double, double>>;

inline std::vector<VertexHandle> vertices_at(TopologyStore& s, const std::vector<Point3>& points) {
    std::vector<VertexHandle> out;
    for (const Point3& p : points) out.push_back(s.add_vertex(p.x, p.y, p.z));
    return out;
}

inline FaceHandle polygon(TopologyStore& s, const std::vector<Point3>& outer,
                          const std::vector<std::vector<Point3>>& holes = {}) {
    WireHandle w = Wire::by_vertices(s, vertices_at(s, outer), true);
    std::vector<WireHandle> inner;
    for (const auto& h : holes) inner.push_back(Wire::by_vertices(s, vertices_at(s, h), true));
    return s.add_face(w, std::move(inner));
}

// The faces of a prism over a counter-clockwise profile in the plane z = z0,
// all wound outwards and sharing their edges: bottom, top, then one side per
// profile edge.
inline std::vector<FaceHandle> prism_faces(TopologyStore& s, const Profile& profile, double height, Point3 at = {}) {
    const std::size_t n = profile.size();
    std::vector<VertexHandle> bottom, top;
    for (auto [x, y] : profile) bottom.push_back(s.add_vertex(at.x + x, at.y + y, at.z));
    for (auto [x, y] : profile) top.push_back(s.add_vertex(at.x + x, at.y + y, at.z + height));
    std::vector<FaceHandle> faces;
    std::vector<VertexHandle> down(bottom.rbegin(), bottom.rend());
    faces.push_back(s.add_face(Wire::by_vertices(s, down, true), {}));
    faces.push_back(s.add_face(Wire::by_vertices(s, top, true), {}));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        faces.push_back(s.add_face(Wire::by_vertices(s, {bottom[i], bottom[j], top[j], top[i]}, true), {}));
    }
    return faces;
}

inline CellHandle prism(TopologyStore& s, const Profile& profile, double height, Point3 at = {}) {
    return s.add_cell(Shell::by_faces(s, prism_faces(s, profile, height, at)), {});
}

inline Profile rectangle(double w, double h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }

// Faces in the order bottom, top, y-min, x-max, y-max, x-min.
inline CellHandle box(TopologyStore& s, Point3 at, double size = 1.0) {
    return prism(s, rectangle(size, size), size, at);
}

// A large offset with no round digits on any axis, for measures far from the
// origin, and points moved by it.
inline Point3 far_offset(double d) { return {d, d / 3, -d / 7}; }
inline std::vector<Point3> moved(std::vector<Point3> points, Point3 by) {
    for (Point3& p : points) p = {p.x + by.x, p.y + by.y, p.z + by.z};
    return points;
}
// (x, y) in a plane through (0.15, -0.2, 0.35) that no axis lies in.
inline Point3 tilted(double x, double y) {
    const double u[3] = {0.8574929257125442, 0.5144957554275266, 0.0};
    const double v[3] = {-0.4157753572051423, 0.6929589286752371, 0.5890150893739514};
    return {0.15 + x * u[0] + y * v[0], -0.2 + x * u[1] + y * v[1], 0.35 + x * u[2] + y * v[2]};
}

inline const std::vector<Point3> kSquare2 = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

// A unit box and one part of each kind down its first face: vertex to cell in kind order.
inline std::array<AnyHandle, 6> box_parts(TopologyStore& s) {
    CellHandle c = box(s, {0, 0, 0});
    ShellHandle sh = Cell::outer_shell(s, c);
    FaceHandle f = Shell::faces(s, sh)[0];
    WireHandle w = Face::outer_wire(s, f);
    EdgeHandle e = Wire::edges(s, w)[0];
    return {Wire::vertices(s, w)[0], e, w, f, sh, c};
}

}  // namespace vf::testing

// Helpers for the shape tests: record-count deltas and coordinates of wires,
// faces and cells.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "topology/cell.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::test {

using Counts = std::array<std::size_t, kKindCount>;

inline Counts delta(const Counts& before, const Counts& after) {
    Counts d{};
    for (int i = 0; i < kKindCount; ++i) d[i] = after[i] - before[i];
    return d;
}

// Vertices, edges, wires, faces, shells, cells added; complexes and clusters must stay 0.
inline Counts counts(std::size_t v, std::size_t e, std::size_t w, std::size_t f = 0, std::size_t sh = 0,
                     std::size_t c = 0) {
    return Counts{v, e, w, f, sh, c, 0, 0};
}

inline std::vector<Point3> points(const TopologyStore& s, const std::vector<VertexHandle>& vs) {
    std::vector<Point3> out;
    for (VertexHandle v : vs) out.push_back(Vertex::point(s, v));
    return out;
}

// A wire through new vertices at the points.
inline WireHandle polyline(TopologyStore& s, const std::vector<Point3>& pts, bool closed) {
    std::vector<VertexHandle> vs;
    for (const Point3& p : pts) vs.push_back(s.add_vertex(p.x, p.y, p.z));
    return Wire::by_vertices(s, vs, closed);
}

// The closed unit square in the plane z = 0, counter-clockwise from the origin.
inline WireHandle unit_square(TopologyStore& s) {
    return polyline(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
}

inline void expect_finite(const std::vector<Point3>& p) {
    for (const Point3& q : p) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
}

inline std::vector<Point3> wire_points(const TopologyStore& s, WireHandle w) {
    return points(s, Wire::vertices(s, w));
}

inline std::vector<Point3> face_points(const TopologyStore& s, FaceHandle f) {
    return wire_points(s, Face::outer_wire(s, f));
}

// Newell normal (unnormalised) of a vertex ring, independent of the kernel's measures.
inline Point3 newell(const std::vector<Point3>& p) {
    Point3 n{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

inline Point3 mean(const std::vector<Point3>& p) {
    Point3 m{};
    for (const Point3& q : p) m = {m.x + q.x, m.y + q.y, m.z + q.z};
    const double n = static_cast<double>(p.size());
    return {m.x / n, m.y / n, m.z / n};
}

inline void expect_near(const Point3& a, const Point3& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Every face of a star-shaped solid points away from the solid's centre.
inline void expect_outward(const TopologyStore& s, CellHandle c, Point3 centre) {
    for (FaceHandle f : Cell::faces(s, c)) {
        const std::vector<Point3> p = face_points(s, f);
        const Point3 n = newell(p), m = mean(p);
        const double d = n.x * (m.x - centre.x) + n.y * (m.y - centre.y) + n.z * (m.z - centre.z);
        EXPECT_GT(d, 0.0) << "face " << f.index << " points inward";
    }
}

}  // namespace vf::test

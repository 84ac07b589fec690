// Solids with known volumes for the Boolean tests, built from the store's
// writers, polygons for the tree tests, and exact areas of plane sections to
// check them against.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "boolean/polygon_plane.h"
#include "builders.h"

namespace vf::testing {

// Corner i takes x from bit 0, y from bit 1, z from bit 2 of i.
using Corners = std::array<Point3, 8>;

inline CellHandle hexahedron(TopologyStore& s, const Corners& c) {
    std::vector<VertexHandle> v;
    for (const Point3& p : c) v.push_back(s.add_vertex(p.x, p.y, p.z));
    static constexpr int kRings[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<FaceHandle> faces;
    for (const auto& r : kRings)
        faces.push_back(s.add_face(Wire::by_vertices(s, {v[r[0]], v[r[1]], v[r[2]], v[r[3]]}, true), {}));
    return s.add_cell(Shell::by_faces(s, faces), {});
}

inline CellHandle box_between(TopologyStore& s, Point3 lo, Point3 hi) {
    Corners c;
    for (int i = 0; i < 8; ++i) c[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    return hexahedron(s, c);
}

// A box of the given half sizes about `centre`, turned by `about_z` degrees
// about the z axis and then `about_x` degrees about the x axis.
inline CellHandle turned_box(TopologyStore& s, Point3 centre, Point3 half, double about_z, double about_x = 0.0) {
    const double a = about_z * std::numbers::pi / 180.0, b = about_x * std::numbers::pi / 180.0;
    Corners c;
    for (int i = 0; i < 8; ++i) {
        const Point3 p{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        const Point3 q{p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
        const Point3 r{q.x, q.y * std::cos(b) - q.z * std::sin(b), q.y * std::sin(b) + q.z * std::cos(b)};
        c[i] = {centre.x + r.x, centre.y + r.y, centre.z + r.z};
    }
    return hexahedron(s, c);
}

inline Profile regular_polygon(int sides, double radius, double cx = 0.0, double cy = 0.0) {
    Profile p;
    for (int i = 0; i < sides; ++i) {
        const double t = 2.0 * std::numbers::pi * i / sides;
        p.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
    }
    return p;
}

// A pyramid over a counter-clockwise profile at height z0, apex above (ax, ay).
inline CellHandle pyramid(TopologyStore& s, const Profile& base, double z0, double height, double ax, double ay) {
    std::vector<VertexHandle> ring;
    for (auto [x, y] : base) ring.push_back(s.add_vertex(x, y, z0));
    const VertexHandle apex = s.add_vertex(ax, ay, z0 + height);
    std::vector<FaceHandle> faces;
    faces.push_back(s.add_face(Wire::by_vertices(s, {ring.rbegin(), ring.rend()}, true), {}));
    for (std::size_t i = 0; i < ring.size(); ++i)
        faces.push_back(s.add_face(Wire::by_vertices(s, {ring[i], ring[(i + 1) % ring.size()], apex}, true), {}));
    return s.add_cell(Shell::by_faces(s, faces), {});
}

// p turned by `radians` about the axis through the origin (right-handed).
inline Point3 rotated(Point3 p, Point3 axis, double radians) {
    const Point3 k = vec::normalize_or_zero(axis);
    const double c = std::cos(radians), s = std::sin(radians);
    return vec::add(vec::add(vec::scale(p, c), vec::scale(vec::cross(k, p), s)), vec::scale(k, vec::dot(k, p) * (1 - c)));
}

// The unit box [0, 1]^3 scaled by `size`, turned about `axis` and moved by
// `shift`: a hexahedron from its eight corners.
inline CellHandle rotated_box(TopologyStore& s, Point3 axis, double radians, Point3 shift, double size = 1.0) {
    Corners c;
    for (int i = 0; i < 8; ++i)
        c[i] = vec::add(shift, rotated({i & 1 ? size : 0.0, i & 2 ? size : 0.0, i & 4 ? size : 0.0}, axis, radians));
    return hexahedron(s, c);
}

// UV sphere, poles on the z axis; with an even `rings` count one ring of
// corners lies on the plane through the centre.
inline CellHandle uv_sphere(TopologyStore& s, Point3 c, double r, int segments, int rings) {
    const VertexHandle north = s.add_vertex(c.x, c.y, c.z + r);
    const VertexHandle south = s.add_vertex(c.x, c.y, c.z - r);
    std::vector<std::vector<VertexHandle>> band(rings - 1);
    for (int j = 1; j < rings; ++j) {
        const double phi = std::numbers::pi * j / rings;
        for (int i = 0; i < segments; ++i) {
            const double t = 2.0 * std::numbers::pi * i / segments;
            band[j - 1].push_back(s.add_vertex(c.x + r * std::sin(phi) * std::cos(t),
                                               c.y + r * std::sin(phi) * std::sin(t), c.z + r * std::cos(phi)));
        }
    }
    std::vector<FaceHandle> faces;
    auto face = [&](std::vector<VertexHandle> ring) { faces.push_back(s.add_face(Wire::by_vertices(s, ring, true), {})); };
    for (int i = 0; i < segments; ++i) {
        const int k = (i + 1) % segments;
        face({north, band[0][i], band[0][k]});
        for (int j = 0; j + 1 < rings - 1; ++j) face({band[j][i], band[j + 1][i], band[j + 1][k], band[j][k]});
        face({band[rings - 2][i], south, band[rings - 2][k]});
    }
    return s.add_cell(Shell::by_faces(s, faces), {});
}

// The unit square [x0, x1] x [0, 1] at height z as a polygon facing up or
// down, for the tree and clipping tests.
inline ClipPolygon square_at(double z, Point3 normal, std::uint32_t source, double x0 = 0, double x1 = 1) {
    PointList pts{{x0, 0, z}, {x1, 0, z}, {x1, 1, z}, {x0, 1, z}};
    if (normal.z < 0) std::reverse(pts.begin(), pts.end());
    return {pts, {x0, 0, z}, normal, source};
}

inline Profile kUnitSquare() { return rectangle(1.0, 1.0); }
inline const Profile kL = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};

using Polygon2 = std::vector<std::pair<double, double>>;

inline double area2(const Polygon2& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto [x0, y0] = p[i];
        const auto [x1, y1] = p[(i + 1) % p.size()];
        a += x0 * y1 - x1 * y0;
    }
    return std::fabs(a) * 0.5;
}

// The part of `subject` inside the convex counter-clockwise `clip`, by cutting
// with each of clip's edges in turn.
inline Polygon2 clip2(Polygon2 subject, const Polygon2& clip) {
    for (std::size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const double ax = clip[e].first, ay = clip[e].second;
        const double bx = clip[(e + 1) % clip.size()].first, by = clip[(e + 1) % clip.size()].second;
        auto side = [&](std::pair<double, double> p) { return (bx - ax) * (p.second - ay) - (by - ay) * (p.first - ax); };
        Polygon2 out;
        for (std::size_t i = 0; i < subject.size(); ++i) {
            const auto p = subject[i], q = subject[(i + 1) % subject.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
            }
        }
        subject = std::move(out);
    }
    return subject;
}

inline Polygon2 rectangle2(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace vf::testing

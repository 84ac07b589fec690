#include "shapes/cell_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "topology/face.h"
#include "shapes/shape_build.h"
#include "topology/shell.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"
#include "topology/wire.h"
#include "shapes/wire_profiles.h"

namespace vf {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// One boundary ring of a base face. A hole that winds the same way as the
// outline about the face normal gets its side faces reversed, so that they
// face into the hole, away from the material.
struct Ring {
    std::vector<VertexHandle> base;
    bool reversed = false;
};

std::vector<Ring> rings_of(const TopologyStore& s, FaceHandle base) {
    const std::vector<WireHandle> wires = Face::wires(s, base);
    std::vector<Ring> out;
    out.reserve(wires.size());
    out.push_back(Ring{Wire::vertices(s, wires[0]), false});
    if (wires.size() == 1) return out;
    const std::optional<Point3> n = Face::normal(s, base);
    for (std::size_t k = 1; k < wires.size(); ++k) {
        std::optional<Point3> hole = Wire::normal(s, wires[k]);
        out.push_back(Ring{Wire::vertices(s, wires[k]), n && hole && vec::dot(*n, *hole) > 0.0});
    }
    return out;
}

CellHandle cell_of(TopologyStore& s, std::vector<FaceHandle> faces) {
    return s.add_cell(Shell::by_faces(s, std::move(faces)), {});
}

// Faces of a solid over the rings: one per ring corner, and `ends` more.
std::string face_count(const std::vector<Ring>& rings, std::size_t ends) {
    std::size_t n = ends;
    for (const Ring& r : rings) n += r.base.size();
    return std::to_string(n) + " faces";
}

// Flipped base, a top with the same holes, and a quad per base edge of every
// ring. `lift(ring, i, n, p)` places the top vertex above base vertex i of a
// ring of n vertices at p.
template <class Lift>
CellHandle extruded(TopologyStore& s, FaceHandle base, const std::vector<Ring>& rings, Lift lift) {
    // A ring that passes fewer than two distinct vertices (a face over [a, a])
    // has no top wire: refused before any record is made.
    for (const Ring& r : rings)
        if (std::none_of(r.base.begin(), r.base.end(), [&](VertexHandle v) { return !(v == r.base.front()); }))
            throw KernelError("Wire requires at least 2 vertices");
    std::vector<std::vector<VertexHandle>> tops;
    tops.reserve(rings.size());
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const std::size_t n = rings[k].base.size();
        std::vector<Point3> points = shape::points_of(s, rings[k].base);
        for (std::size_t i = 0; i < n; ++i) {
            interrupt::poll_every(i);
            points[i] = lift(k, i, n, points[i]);
        }
        tops.push_back(shape::add_vertices(s, points));
    }
    std::vector<FaceHandle> faces{Face::flip(s, base)};
    const WireHandle top_outer = Wire::by_vertices(s, tops[0], true);
    std::vector<WireHandle> top_holes;
    for (std::size_t k = 1; k < tops.size(); ++k) top_holes.push_back(Wire::by_vertices(s, tops[k], true));
    faces.push_back(s.add_face(top_outer, std::move(top_holes)));
    shape::ClosedFaces sides({}, 0, 0);
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const std::vector<VertexHandle>& b = rings[k].base;
        const std::vector<VertexHandle>& t = tops[k];
        const std::size_t n = b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            sides.add({b[i], b[j], t[j], t[i]}, rings[k].reversed);
        }
    }
    for (FaceHandle f : sides.write(s)) faces.push_back(f);
    return cell_of(s, std::move(faces));
}

// extruded(), its rings read first; running out of memory names its faces.
template <class Lift>
CellHandle extrude(TopologyStore& s, FaceHandle base, Lift lift) {
    const std::vector<Ring> rings = rings_of(s, base);
    return out_of_memory_for([&] { return face_count(rings, 2); }, [&] { return extruded(s, base, rings, lift); });
}

// Flipped base and one face per base edge of every ring. `ends(ring)` gives,
// for each base vertex, the roof vertex it leans on; an edge whose two ends
// lean on the same roof vertex gets a triangle, otherwise a quad up to both.
template <class Ends>
CellHandle roofed(TopologyStore& s, FaceHandle base, const std::vector<Ring>& rings, Ends ends) {
    std::vector<FaceHandle> faces{Face::flip(s, base)};
    for (const Ring& r : rings) {
        // ends() may make vertices: a ring's faces are written before the next ring's ends.
        const std::vector<VertexHandle> top = ends(r);
        const std::size_t n = r.base.size();
        shape::ClosedFaces sides({}, n, 4);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            std::vector<VertexHandle> list{r.base[i], r.base[j], top[j]};
            if (!(top[i] == top[j])) list.push_back(top[i]);
            sides.add(list, r.reversed);
        }
        for (FaceHandle f : sides.write(s)) faces.push_back(f);
    }
    return cell_of(s, std::move(faces));
}

// roofed(); running out of memory names its faces.
template <class Ends>
CellHandle roof_over(TopologyStore& s, FaceHandle base, const std::vector<Ring>& rings, Ends ends) {
    return out_of_memory_for([&] { return face_count(rings, 1); }, [&] { return roofed(s, base, rings, ends); });
}

}  // namespace

namespace Shell {

ShellHandle box_shell(TopologyStore& s, const Point3& o, double w, double l, double h) {
    const std::vector<Point3> corners{
        o,
        {o.x + w, o.y + 0.0, o.z + 0.0},
        {o.x + w, o.y + l, o.z + 0.0},
        {o.x + 0.0, o.y + l, o.z + 0.0},
        {o.x + 0.0, o.y + 0.0, o.z + h},
        {o.x + w, o.y + 0.0, o.z + h},
        {o.x + w, o.y + l, o.z + h},
        {o.x + 0.0, o.y + l, o.z + h},
    };
    const std::vector<VertexHandle> p = shape::add_vertices(s, corners);
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<FaceHandle> faces;
    for (const auto& q : quads) faces.push_back(shape::closed_face(s, {p[q[0]], p[q[1]], p[q[2]], p[q[3]]}));
    return by_faces(s, std::move(faces));
}

}  // namespace Shell

namespace Cell {

CellHandle box_cell(TopologyStore& s, const Point3& origin, double width, double length, double height) {
    return s.add_cell(Shell::box_shell(s, origin, width, length, height), {});
}

CellHandle prism(TopologyStore& s, FaceHandle base, double height) {
    const std::optional<Point3> n = Face::normal(s, base);
    const Point3 offset = n ? vec::scale(*n, height) : Point3{0.0, 0.0, height};
    return extrude(s, base, [&](std::size_t, std::size_t, std::size_t, Point3 p) { return vec::add(p, offset); });
}

CellHandle shed_roof(TopologyStore& s, FaceHandle base, double height) {
    if (Face::vertices(s, base).size() < 3) return prism(s, base, height);
    return extrude(s, base, [&](std::size_t, std::size_t i, std::size_t n, Point3 p) {
        return i < n / 2 ? Point3{p.x, p.y, p.z + height} : p;
    });
}

CellHandle pyramid_roof(TopologyStore& s, FaceHandle base, double height) {
    const std::vector<Ring> rings = rings_of(s, base);
    const Point3 c = Face::center_of_mass(s, base);
    const VertexHandle apex = s.add_vertex(c.x, c.y, c.z + height);
    return roof_over(s, base, rings, [&](const Ring& r) { return std::vector<VertexHandle>(r.base.size(), apex); });
}

CellHandle gable_roof(TopologyStore& s, FaceHandle base, double height) {
    const std::vector<VertexHandle> all = Face::vertices(s, base);
    const std::size_t n = all.size();
    if (n < 4) return pyramid_roof(s, base, height);
    const double big = std::numeric_limits<double>::max();
    double minx = big, miny = big, maxx = -big, maxy = -big, zsum = 0.0;
    for (VertexHandle v : all) {
        const Point3 p = shape::point_of(s, v);
        if (p.x < minx) minx = p.x;
        if (p.x > maxx) maxx = p.x;
        if (p.y < miny) miny = p.y;
        if (p.y > maxy) maxy = p.y;
        zsum += p.z;
    }
    const double dx = maxx - minx, dy = maxy - miny;
    const double cx = (maxx + minx) * 0.5, cy = (maxy + miny) * 0.5;
    const double zr = height + zsum / static_cast<double>(n);
    const Point3 r1 = dx >= dy ? Point3{minx, cy, zr} : Point3{cx, miny, zr};
    const Point3 r2 = dx >= dy ? Point3{maxx, cy, zr} : Point3{cx, maxy, zr};
    const std::vector<Ring> rings = rings_of(s, base);
    const VertexHandle e1 = s.add_vertex(r1.x, r1.y, r1.z);
    const VertexHandle e2 = s.add_vertex(r2.x, r2.y, r2.z);
    auto flat2 = [](Point3 a, Point3 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };

    // Each vertex leans on R1 when strictly nearer to it in XY, else on R2 (ties,
    // NaN). A hole gets ridge ends of its own, so that its cavity does not share
    // the roof's ridge edge and the shell stays closed.
    return roof_over(s, base, rings, [&](const Ring& r) {
        const bool hole = &r != &rings.front();
        const VertexHandle h1 = hole ? s.add_vertex(r1.x, r1.y, r1.z) : e1;
        const VertexHandle h2 = hole ? s.add_vertex(r2.x, r2.y, r2.z) : e2;
        std::vector<VertexHandle> end;
        end.reserve(r.base.size());
        for (VertexHandle v : r.base) {
            const Point3 p = shape::point_of(s, v);
            end.push_back(flat2(p, r1) < flat2(p, r2) ? h1 : h2);
        }
        return end;
    });
}

CellHandle roof(TopologyStore& s, FaceHandle base, double height, std::string_view roof_type) {
    if (roof_type == "flat") return prism(s, base, height);
    if (roof_type == "hip" || roof_type == "hipped") return pyramid_roof(s, base, height);
    if (roof_type == "shed") return shed_roof(s, base, height);
    return gable_roof(s, base, height);
}

CellHandle cylinder(TopologyStore& s, const Point3& centre, std::uint64_t segments, double radius, double height) {
    const std::size_t n = std::max<std::size_t>(shape::bounded(segments, "segments", shape::kMaxFaces), 3);
    // The base circle and its face, then the prism: a top ring, a flipped base,
    // a top face and a side per segment.
    return shape::making(s, {2 * n, 3 * n, n + 3, n + 3, 1, 1, 0, 0}, n + 2, "faces", [&] {
        const FaceHandle base = s.add_face(Wire::circle(s, centre, segments, radius), {});
        return prism(s, base, height);
    });
}

CellHandle cone(TopologyStore& s, const Point3& centre, std::uint64_t segments, double radius, double height) {
    const std::size_t n = std::max<std::size_t>(shape::bounded(segments, "segments", shape::kMaxFaces), 3);
    return shape::making(s, {n + 1, 2 * n, n + 2, n + 2, 1, 1, 0, 0}, n + 1, "faces", [&] {
        const FaceHandle base = s.add_face(Wire::circle(s, centre, n, radius), {});
        return pyramid_roof(s, base, height);
    });
}

CellHandle sphere(TopologyStore& s, const Point3& c, double r, std::uint64_t u_segments, std::uint64_t v_segments) {
    const std::uint64_t u = u_segments < 4 ? 4 : u_segments;
    const std::uint64_t v = v_segments < 2 ? 2 : v_segments;
    const std::size_t face_count = shape::bounded_product(u, v, "u_segments * v_segments", shape::kMaxFaces);
    const std::size_t ring_count = static_cast<std::size_t>(v - 1);
    const std::size_t per_ring = static_cast<std::size_t>(u);
    const double du = static_cast<double>(u), dv = static_cast<double>(v);
    const std::size_t vertex_count = per_ring * ring_count + 2;
    const RecordCounts more{vertex_count, per_ring * (2 * ring_count + 1), face_count, face_count, 1, 1, 0, 0};
    return shape::making(s, more, face_count, "faces", [&] {
        std::vector<Point3> points = shape::reserved<Point3>(vertex_count);
        points.push_back({c.x, c.y, c.z - r});
        for (std::size_t i = 1; i <= ring_count; ++i) {
            const double phi = (static_cast<double>(i) * kPi) / dv;
            const double z = c.z - r * std::cos(phi);
            const double sr = r * std::sin(phi);
            for (std::size_t j = 0; j < per_ring; ++j) {
                interrupt::poll_every(j);
                const double theta = (static_cast<double>(j) * kTwoPi) / du;
                points.push_back({c.x + sr * std::cos(theta), c.y + sr * std::sin(theta), z});
            }
        }
        points.push_back({c.x, c.y, c.z + r});
        // Corners by place: the south pole, the rings, the north pole.
        shape::ClosedFaces faces(shape::add_vertices(s, points), face_count, 4);
        const auto south = std::uint32_t{0}, north = static_cast<std::uint32_t>(vertex_count - 1);
        auto ring = [&](std::size_t i, std::size_t j) { return static_cast<std::uint32_t>(1 + (i - 1) * per_ring + j); };

        // Every face runs counter-clockwise seen from outside.
        for (std::size_t j = 0; j < per_ring; ++j) faces.add({south, ring(1, (j + 1) % per_ring), ring(1, j)});
        for (std::size_t i = 1; i < ring_count; ++i)
            for (std::size_t j = 0; j < per_ring; ++j) {
                const std::size_t jn = (j + 1) % per_ring;
                faces.add({ring(i, j), ring(i, jn), ring(i + 1, jn), ring(i + 1, j)});
            }
        for (std::size_t j = 0; j < per_ring; ++j) faces.add({ring(ring_count, (j + 1) % per_ring), north, ring(ring_count, j)});
        return cell_of(s, faces.write(s));
    });
}

CellHandle torus(TopologyStore& s, const Point3& c, double major, double minor, std::uint64_t u_segments,
                 std::uint64_t v_segments, const Point3& direction) {
    const double len = vec::length(direction);
    // A zero (or underflowing) or non-finite direction has no axis: refused, not NaN vertices.
    if (!(len > 0.0) || !std::isfinite(len)) throw KernelError("Torus direction must be a non-zero finite vector");
    const std::uint64_t u = u_segments < 4 ? 4 : u_segments;
    const std::uint64_t v = v_segments < 4 ? 4 : v_segments;
    const std::size_t count = shape::bounded_product(u, v, "u_segments * v_segments", shape::kMaxFaces);
    const std::size_t nu = static_cast<std::size_t>(u), nv = static_cast<std::size_t>(v);
    const Point3 d{direction.x / len, direction.y / len, direction.z / len};
    const Point3 reference = std::fabs(d.z) < 0.9 ? Point3{0.0, 0.0, 1.0} : Point3{1.0, 0.0, 0.0};
    const Point3 U = vec::normalize_or_zero(vec::cross(d, reference));
    const Point3 V = vec::normalize_or_zero(vec::cross(d, U));
    return shape::making(s, {count, 2 * count, count, count, 1, 1, 0, 0}, count, "faces", [&] {
        std::vector<Point3> points = shape::reserved<Point3>(count);
        for (std::size_t i = 0; i < nu; ++i) {
            const double theta = (static_cast<double>(i) * kTwoPi) / static_cast<double>(nu);
            const double ct = std::cos(theta), st = std::sin(theta);
            const Point3 centre = vec::add(vec::add(c, vec::scale(U, major * ct)), vec::scale(V, major * st));
            const Point3 w = vec::normalize_or_zero(vec::add(vec::scale(U, ct), vec::scale(V, st)));
            for (std::size_t j = 0; j < nv; ++j) {
                interrupt::poll_every(j);
                const double phi = (static_cast<double>(j) * kTwoPi) / static_cast<double>(nv);
                const Point3 round = vec::add(centre, vec::scale(w, minor * std::cos(phi)));
                points.push_back(vec::add(round, vec::scale(d, minor * std::sin(phi))));
            }
        }
        shape::ClosedFaces faces(shape::add_vertices(s, points), count, 4);
        auto at = [&](std::size_t i, std::size_t j) { return static_cast<std::uint32_t>(i * nv + j); };
        for (std::size_t i = 0; i < nu; ++i) {
            const std::size_t k = (i + 1) % nu;
            for (std::size_t j = 0; j < nv; ++j) {
                const std::size_t jn = (j + 1) % nv;
                faces.add({at(i, j), at(k, j), at(k, jn), at(i, jn)});
            }
        }
        return cell_of(s, faces.write(s));
    });
}

}  // namespace Cell

}  // namespace vf

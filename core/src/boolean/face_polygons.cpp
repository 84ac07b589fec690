#include "boolean/face_polygons.h"

#include "boolean/polygon_piece.h"
#include "mesh/polygon_triangulation.h"
#include "topology/face.h"
#include "utilities/ring_geometry.h"

namespace vf::Boolean {
namespace {

// Corners that are not straight or reflex about n, consecutive repeats aside.
bool is_convex(const std::vector<Point3>& ring, Point3 n) {
    const std::size_t count = ring.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 a = ring[(i + count - 1) % count], b = ring[i], c = ring[(i + 1) % count];
        const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, b);
        const double turn = vec::dot(vec::cross(e1, e2), n);
        if (turn < -1e-12 * vec::length(e1) * vec::length(e2)) return false;
    }
    return true;
}

// One face's polygons and their corners' vertices, appended to a task's lists.
struct Made {
    std::vector<ClipPolygon> polygons;
    std::vector<VertexHandle> corners;
};

void polygons_of_face(const TopologyStore& s, FaceHandle f, std::uint32_t source, const LocalFrame& frame,
                      Made& out) {
    Face::Rings r = Face::rings(s, f);
    for (auto& ring : r.points)
        for (Point3& p : ring) p = frame.to_local(p);
    for (Point3& p : r.distinct) p = frame.to_local(p);
    // The outer ring's normal, from the moved corners: the face's own, with
    // the digits its position would take.
    const std::optional<Point3> normal = r.points.empty() ? std::nullopt : Ring::newell_normal(r.points[0]);
    if (!normal) return;
    const Point3 n = vec::normalize_or_zero(*normal);
    const Point3 centre = Face::center_of_mass(r);
    if (r.points.size() == 1 && is_convex(r.points[0], n)) {
        out.polygons.push_back(ClipPolygon{r.points[0], centre, n, source});
        out.corners.insert(out.corners.end(), r.vertices[0].begin(), r.vertices[0].end());
        return;
    }
    // Holes and reflex corners: cut into triangles, each on the face's plane.
    std::vector<Point3> all;
    std::vector<VertexHandle> all_vertices;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        auto& ring = k == 0 ? outer : holes.emplace_back();
        for (std::size_t j = 0; j < r.points[k].size(); ++j) {
            ring.push_back(static_cast<std::uint32_t>(all.size()));
            all.push_back(r.points[k][j]);
            all_vertices.push_back(r.vertices[k][j]);
        }
    }
    const std::vector<std::uint32_t> joined = holes.empty() ? outer : polygon::bridge_holes(all, outer, holes, n);
    std::vector<Point3> ring;
    ring.reserve(joined.size());
    for (std::uint32_t i : joined) ring.push_back(all[i]);
    for (const polygon::Corner& t : polygon::ear_clip(ring, n)) {
        std::vector<Point3> tri{ring[t[0]], ring[t[1]], ring[t[2]]};
        if (vec::length(vec::cross(vec::sub(tri[1], tri[0]), vec::sub(tri[2], tri[0]))) < 1e-20) continue;
        out.polygons.push_back(ClipPolygon{std::move(tri), centre, n, source});
        for (int k = 0; k < 3; ++k) out.corners.push_back(all_vertices[joined[t[k]]]);
    }
}

}  // namespace

CellPolygons face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces, const LocalFrame& frame) {
    // Faces of a few corners each: tasks of several faces.
    constexpr std::size_t kFacesPerTask = 32;
    auto leaf = [&](std::size_t begin, std::size_t end) {
        Made out;
        out.polygons.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) polygons_of_face(s, faces[i], static_cast<std::uint32_t>(i), frame, out);
        return out;
    };
    auto join = [](Made left, Made right) {
        Bsp::append(left.polygons, std::move(right.polygons));
        left.corners.insert(left.corners.end(), right.corners.begin(), right.corners.end());
        return left;
    };
    Made made = parallel::reduce_in_pieces(faces.size(), kFacesPerTask, leaf, join);
    CellPolygons out;
    out.polygons = std::move(made.polygons);
    out.corners = std::move(made.corners);
    out.per_face.assign(faces.size(), 0);
    out.corner_start.reserve(out.polygons.size() + 1);
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < out.polygons.size(); ++i) {
        ClipPolygon& p = out.polygons[i];
        p.original = static_cast<std::uint32_t>(i);
        ++out.per_face[p.source];
        out.corner_start.push_back(at);
        at += static_cast<std::uint32_t>(p.points.size());
    }
    out.corner_start.push_back(at);
    return out;
}

}  // namespace vf::Boolean

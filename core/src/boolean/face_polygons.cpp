#include "boolean/face_polygons.h"

#include "boolean/polygon_piece.h"
#include "mesh/polygon_triangulation.h"
#include "topology/face.h"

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

std::vector<ClipPolygon> polygons_of_face(const TopologyStore& s, FaceHandle f, std::uint32_t source) {
    const Face::Rings r = Face::rings(s, f);
    const std::optional<Point3> normal = Face::normal(s, f, r);
    if (!normal || r.points.empty()) return {};
    const Point3 n = vec::normalize_or_zero(*normal);
    const Point3 centre = Face::center_of_mass(r);
    if (r.points.size() == 1 && is_convex(r.points[0], n))
        return {ClipPolygon{r.points[0], centre, n, source}};
    // Holes and reflex corners: cut into triangles, each on the face's plane.
    std::vector<Point3> all;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        auto& ring = k == 0 ? outer : holes.emplace_back();
        for (const Point3& p : r.points[k]) {
            ring.push_back(static_cast<std::uint32_t>(all.size()));
            all.push_back(p);
        }
    }
    const std::vector<std::uint32_t> joined = holes.empty() ? outer : polygon::bridge_holes(all, outer, holes, n);
    std::vector<Point3> ring;
    ring.reserve(joined.size());
    for (std::uint32_t i : joined) ring.push_back(all[i]);
    std::vector<ClipPolygon> out;
    for (const polygon::Corner& t : polygon::ear_clip(ring, n)) {
        std::vector<Point3> tri{ring[t[0]], ring[t[1]], ring[t[2]]};
        if (vec::length(vec::cross(vec::sub(tri[1], tri[0]), vec::sub(tri[2], tri[0]))) < 1e-20) continue;
        out.push_back(ClipPolygon{std::move(tri), centre, n, source});
    }
    return out;
}

}  // namespace

std::vector<ClipPolygon> face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    // Faces of a few corners each: tasks of several faces.
    constexpr std::size_t kFacesPerTask = 32;
    return Bsp::gather_polygons(faces.size(), kFacesPerTask, [&](std::size_t i, std::vector<ClipPolygon>& out) {
        Bsp::append(out, polygons_of_face(s, faces[i], static_cast<std::uint32_t>(i)));
    });
}

}  // namespace vf::Boolean

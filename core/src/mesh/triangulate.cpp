#include "triangulate.h"

#include "topology/face.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf {
namespace {

// One ring per wire of the face, each vertex once per ring (positions into
// `corners`, where the outer ring comes first).
struct Rings {
    std::vector<VertexHandle> corners;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
};

Rings face_rings(const TopologyStore& s, const std::vector<WireHandle>& wires) {
    Rings r;
    for (std::size_t w = 0; w < wires.size(); ++w) {
        std::vector<std::uint32_t> ring;
        FlatHashSet<VertexHandle> seen;
        for (VertexHandle v : Wire::vertices(s, wires[w])) {
            if (!seen.insert(v)) continue;
            ring.push_back(static_cast<std::uint32_t>(r.corners.size()));
            r.corners.push_back(v);
        }
        if (w == 0) r.outer = std::move(ring);
        else r.holes.push_back(std::move(ring));
    }
    return r;
}

FaceTriangulation with_holes(const TopologyStore& s, const std::vector<WireHandle>& wires, const Point3& normal) {
    Rings rings = face_rings(s, wires);
    std::vector<Point3> points = Vertex::points(s, rings.corners);
    std::vector<std::uint32_t> ring = polygon::bridge_holes(points, rings.outer, rings.holes, normal);
    FaceTriangulation out;
    out.corners.reserve(ring.size());
    out.points.reserve(ring.size());
    for (std::uint32_t i : ring) {
        out.corners.push_back(rings.corners[i]);
        out.points.push_back(points[i]);
    }
    out.triangles = polygon::ear_clip(out.points, normal);
    return out;
}

}  // namespace

FaceTriangulation triangulate_face(const TopologyStore& s, FaceHandle f) {
    std::vector<VertexHandle> corners = Face::vertices(s, f);
    FaceTriangulation out;
    if (corners.size() < 3) return out;
    if (corners.size() == 3) {
        out.points = Vertex::points(s, corners);
        out.corners = std::move(corners);
        out.triangles.push_back({0, 1, 2});
        return out;
    }
    std::optional<Point3> normal = Face::normal(s, f);
    if (!normal) return out;
    std::vector<WireHandle> wires = Face::wires(s, f);
    if (wires.size() > 1) return with_holes(s, wires, *normal);
    out.points = Vertex::points(s, corners);
    out.corners = std::move(corners);
    out.triangles = polygon::ear_clip(out.points, *normal);
    return out;
}

namespace Face {

std::vector<std::array<VertexHandle, 3>> triangulate(const TopologyStore& s, FaceHandle f) {
    FaceTriangulation t = triangulate_face(s, f);
    std::vector<std::array<VertexHandle, 3>> out;
    out.reserve(t.triangles.size());
    for (const polygon::Corner& c : t.triangles) out.push_back({t.corners[c[0]], t.corners[c[1]], t.corners[c[2]]});
    return out;
}

}  // namespace Face
}  // namespace vf

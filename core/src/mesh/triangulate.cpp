#include "mesh/triangulate.h"

#include "topology/face.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf {
namespace {

// One ring per wire of the face as its wire walks it (positions into
// `corners`, where the outer ring comes first). A ring that passes a vertex
// twice keeps both passes: a keyhole outline, which runs along its slit there
// and back, has no other description of its area.
struct Rings {
    std::vector<VertexHandle> corners;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    bool repeats = false;  // some ring passes a vertex twice
};

Rings face_rings(const TopologyStore& s, const std::vector<WireHandle>& wires) {
    Rings r;
    for (std::size_t w = 0; w < wires.size(); ++w) {
        std::vector<VertexHandle> walk = Wire::vertices(s, wires[w]);
        if (walk.size() > 1 && walk.back() == walk.front()) walk.pop_back();  // an open wire back at its start
        std::vector<std::uint32_t> ring;
        FlatHashSet<VertexHandle> seen;
        for (VertexHandle v : walk) {
            r.repeats = !seen.insert(v) || r.repeats;
            ring.push_back(static_cast<std::uint32_t>(r.corners.size()));
            r.corners.push_back(v);
        }
        if (w == 0) r.outer = std::move(ring);
        else if (!ring.empty()) r.holes.push_back(std::move(ring));
    }
    return r;
}

FaceTriangulation clip(const TopologyStore& s, std::vector<VertexHandle> corners, const Point3& normal) {
    FaceTriangulation out;
    out.points = Vertex::points(s, corners);
    out.corners = std::move(corners);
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
    Rings rings = face_rings(s, Face::wires(s, f));
    // One ring passing each vertex once: exactly the face's vertex list.
    if (rings.holes.empty() && !rings.repeats) return clip(s, std::move(corners), *normal);
    std::vector<Point3> points = Vertex::points(s, rings.corners);
    std::vector<VertexHandle> ring;
    for (std::uint32_t i : polygon::bridge_holes(points, rings.outer, rings.holes, *normal))
        ring.push_back(rings.corners[i]);
    return clip(s, std::move(ring), *normal);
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

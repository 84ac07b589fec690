#include "mesh/triangulate.h"
#include "topology/views.h"

#include <algorithm>

#include "utilities/interrupt.h"
#include "utilities/sort_polling.h"
#include "utilities/vec3.h"

namespace vf {
namespace {

// Positions [begin, end) of ring k as the triangulation walks it: an open
// wire that comes back to its start does not repeat the start at the end.
std::pair<std::uint32_t, std::uint32_t> walked(const Face::Rings& r, std::size_t k) {
    const std::uint32_t begin = r.begin(k);
    std::uint32_t end = r.ring_end[k];
    if (end - begin > 1 && r.vertices[end - 1] == r.vertices[begin]) --end;
    return {begin, end};
}

// Whether the ring passes a vertex twice.
bool passes_twice(const Face::Rings& r, std::uint32_t begin, std::uint32_t end, std::vector<VertexHandle>& sorted) {
    const VertexHandle* first = r.vertices.data() + begin;
    const std::uint32_t n = end - begin;
    if (n <= 16) {
        for (std::uint32_t i = 1; i < n; ++i)
            if (std::find(first, first + i, first[i]) != first + i) return true;
        return false;
    }
    sorted.assign(first, first + n);
    sort_polling(sorted.begin(), sorted.end(),
                 [](VertexHandle a, VertexHandle b) { return a.index != b.index ? a.index < b.index : a.id < b.id; });
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

}  // namespace

void triangulate_face(Below<TopologyKind::Face> v, FaceHandle f, FaceTriangulation& out) {
    out.corners.clear();
    out.points.clear();
    out.triangles.clear();
    out.corners_repeat = false;
    Face::Rings& r = out.rings;
    Face::read_rings(v, f, r);
    const std::size_t n = r.distinct_vertices.size();
    if (n < 3) return;
    // One ring per wire as its wire walks it; a ring that passes a vertex
    // twice keeps both passes: a keyhole outline, which runs along its slit
    // there and back, has no other description of its area.
    bool repeats = false, holes = false;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const auto [begin, end] = walked(r, k);
        repeats = repeats || passes_twice(r, begin, end, out.sorted);
        holes = holes || (k > 0 && end > begin);
    }
    const bool triangle = n == 3 && !holes && !repeats;
    // A triangle is its own mesh, straight or not. Three corners of a longer
    // ring (one that walks out to a corner and back) stand for it only when
    // that ring encloses some area, which its normal tells.
    const std::optional<Point3> normal = triangle ? std::nullopt : Face::normal(v, f, r);
    if (!triangle && !normal) return;
    if (n == 3) {
        out.corners = r.distinct_vertices;
        out.points = r.distinct;
        const Point3* p = r.distinct.data();
        const bool against = normal && vec::dot(vec::cross(vec::sub(p[1], p[0]), vec::sub(p[2], p[0])), *normal) < 0.0;
        out.triangles.push_back(against ? polygon::Corner{0, 2, 1} : polygon::Corner{0, 1, 2});
        return;
    }
    if (!holes && !repeats) {
        // One ring passing each vertex once: exactly the face's vertex list.
        out.corners = r.distinct_vertices;
        out.points = r.distinct;
    } else {
        out.ring_corners.clear();
        out.ring_points.clear();
        out.outer.clear();
        std::size_t hole_count = 0;
        for (std::size_t k = 0; k < r.size(); ++k) {
            const auto [begin, end] = walked(r, k);
            if (k > 0 && end == begin) continue;
            std::vector<std::uint32_t>* ring = &out.outer;
            if (k > 0) {
                if (out.holes.size() == hole_count) out.holes.emplace_back();
                ring = &out.holes[hole_count++];
                ring->clear();
            }
            for (std::uint32_t i = begin; i < end; ++i) {
                interrupt::poll_every(i);
                ring->push_back(static_cast<std::uint32_t>(out.ring_corners.size()));
                out.ring_corners.push_back(r.vertices[i]);
                out.ring_points.push_back(r.points[i]);
            }
        }
        out.holes.resize(hole_count);
        for (std::uint32_t i : polygon::bridge_holes(out.ring_points, out.outer, out.holes, *normal)) {
            interrupt::poll_every(out.corners.size());
            out.corners.push_back(out.ring_corners[i]);
            out.points.push_back(out.ring_points[i]);
        }
        out.corners_repeat = true;
    }
    const std::vector<polygon::Corner>& cut = out.clipping.clip(out.points, *normal);
    out.triangles.assign(cut.begin(), cut.end());
}

FaceTriangulation triangulate_face(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    FaceTriangulation out;
    triangulate_face(v, f, out);
    return out;
}

}  // namespace vf

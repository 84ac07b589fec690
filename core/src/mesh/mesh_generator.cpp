#include "mesh/mesh_generator.h"

#include <cstdint>

#include "geometry/ring_geometry.h"
#include "mesh/triangulate.h"
#include "topology/face.h"
#include "topology/views.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"
#include <string>

namespace vf::MeshGenerator {

std::vector<std::array<VertexHandle, 3>> face_triangles(const TopologyStore& s, FaceHandle f) {
    const FaceTriangulation t = triangulate_face(s, f);
    std::vector<std::array<VertexHandle, 3>> out;
    out.reserve(t.triangles.size());
    for (const polygon::Corner& c : t.triangles) out.push_back({t.corners[c[0]], t.corners[c[1]], t.corners[c[2]]});
    return out;
}
namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

// Appends a face's triangles to `m` over vertices of its own, numbered in
// order of first use. `index` is room for the numbering, per polygon position.
void append_face(const FaceTriangulation& t, TriangleMesh& m, std::vector<std::uint32_t>& index,
                 FlatHashMap<VertexHandle, std::uint32_t>& by_vertex) {
    index.assign(t.corners.size(), kNone);
    if (t.corners_repeat) by_vertex.clear();
    for (const polygon::Corner& c : t.triangles) {
        TriangleMesh::Triangle tri;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& i = index[c[k]];
            if (i == kNone && t.corners_repeat) {
                // A vertex at two positions (the ends of a bridge) is one mesh vertex.
                if (const std::uint32_t* known = by_vertex.find(t.corners[c[k]])) i = *known;
            }
            if (i == kNone) {
                i = static_cast<std::uint32_t>(m.vertices.size());
                m.vertices.push_back(t.points[c[k]]);
                if (t.corners_repeat) by_vertex.insert_or_assign(t.corners[c[k]], i);
            }
            tri[k] = i;
        }
        m.triangles.push_back(tri);
    }
}

// What the orientation pass needs of each face's rings: every segment of
// every ring (as its wire walks it) with the direction it is walked in,
// face by face; the segments of one vertex pair share a slot that keeps its
// first two uses and how many there are.
class SegmentUses {
public:
    // Adds the face's rings. A hole meets its neighbours along its own
    // edges; one drawn the same way round as the outline is walked
    // backwards, as the triangles of the face walk it.
    void add_face(std::uint32_t face, const Face::Rings& r, const std::optional<Point3>& normal) {
        for (std::size_t k = 0; k < r.size(); ++k) {
            bool reversed = false;
            if (k > 0) {
                const std::optional<Point3> hole = Ring::newell_normal(r.ring(k));
                reversed = normal && hole && vec::dot(*hole, *normal) > 0.0;
            }
            const std::span<const VertexHandle> ring = r.ring_vertices(k);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const VertexHandle a = ring[i], b = ring[(i + 1) % ring.size()];
                if (a == b) continue;
                const std::uint64_t key = vertex_pair_key(a.index, b.index);
                std::uint32_t* slot = slot_of_.find(key);
                if (!slot) {
                    slot_of_.insert_or_assign(key, static_cast<std::uint32_t>(slots_.size()));
                    slot = slot_of_.find(key);
                    slots_.emplace_back();
                }
                Slot& s = slots_[*slot];
                if (s.count < 2) {
                    s.face[s.count] = face;
                    s.forward[s.count] = (a.index < b.index) != reversed;
                }
                ++s.count;
                face_slots_.push_back(*slot);
            }
        }
        face_end_.push_back(static_cast<std::uint32_t>(face_slots_.size()));
    }

    // Which faces to turn over so that all are wound outward.
    //
    // Two faces that share an edge agree when they walk it in opposite
    // directions; a breadth-first walk over the edges used by exactly two
    // faces settles each face relative to the first of its group. Each group
    // is then turned over as a whole when its triangles enclose negative
    // volume about `centre` (for a closed group the volume does not depend on
    // the centre; for loose faces the centre of the whole cell decides which
    // side is out).
    std::vector<bool> flips(const TriangleMesh& m, const std::vector<std::uint32_t>& triangle_end,
                            const Point3& centre) const {
        const std::size_t n = face_end_.size();
        std::vector<bool> flip(n, false);
        std::vector<bool> seen(n, false);
        std::vector<std::uint32_t> group;
        for (std::uint32_t start = 0; start < n; ++start) {
            interrupt::poll_every(start);
            if (seen[start]) continue;
            group.assign(1, start);
            seen[start] = true;
            for (std::size_t g = 0; g < group.size(); ++g) {
                interrupt::poll_every(g);
                const std::uint32_t i = group[g];
                for (std::uint32_t k = i == 0 ? 0 : face_end_[i - 1]; k < face_end_[i]; ++k) {
                    const Slot& s = slots_[face_slots_[k]];
                    if (s.count != 2 || s.face[0] == s.face[1]) continue;
                    const int mine = s.face[0] == i ? 0 : 1;
                    const std::uint32_t other = s.face[1 - mine];
                    if (seen[other]) continue;
                    seen[other] = true;
                    flip[other] = flip[i] ^ (s.forward[mine] == s.forward[1 - mine]);
                    group.push_back(other);
                }
            }
            double volume = 0.0;
            for (std::size_t g = 0; g < group.size(); ++g) {
                interrupt::poll_every(g);
                const std::uint32_t i = group[g];
                double face_volume = 0.0;
                for (std::uint32_t k = i == 0 ? 0 : triangle_end[i - 1]; k < triangle_end[i]; ++k) {
                    const TriangleMesh::Triangle& t = m.triangles[k];
                    Point3 a = vec::sub(m.vertices[t[0]], centre);
                    Point3 b = vec::sub(m.vertices[t[1]], centre);
                    Point3 c = vec::sub(m.vertices[t[2]], centre);
                    face_volume += vec::dot(a, vec::cross(b, c));
                }
                volume += flip[i] ? -face_volume : face_volume;
            }
            if (volume < 0.0)
                for (std::uint32_t i : group) flip[i] = !flip[i];
        }
        return flip;
    }

private:
    struct Slot {
        std::uint32_t face[2] = {0, 0};
        bool forward[2] = {false, false};  // walked from the lower vertex index to the higher
        std::uint32_t count = 0;
    };
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> slot_of_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> face_slots_;  // face by face
    std::vector<std::uint32_t> face_end_;
};

TriangleMesh face_mesh(const TopologyStore& s, FaceHandle f) {
    FaceTriangulation t = triangulate_face(s, f);
    TriangleMesh m;
    m.vertices.reserve(3 * t.triangles.size());
    m.triangles.reserve(t.triangles.size());
    std::vector<std::uint32_t> index;
    FlatHashMap<VertexHandle, std::uint32_t> by_vertex;
    append_face(t, m, index, by_vertex);
    m.compute_normals();
    return m;
}

TriangleMesh cell_mesh(const TopologyStore& s, CellHandle c, std::size_t& face_count) {
    TriangleMesh whole;
    std::vector<std::uint32_t> triangle_end;
    SegmentUses uses;
    Point3 sum{0.0, 0.0, 0.0};
    {
        // Every face read once, under one view.
        ViewBelow<TopologyKind::Cell> v(s);
        const std::vector<FaceHandle>& faces = v.at(v.at(c).outer_shell).faces;
        face_count = faces.size();
        triangle_end.reserve(faces.size());
        FaceTriangulation t;
        std::vector<std::uint32_t> index;
        FlatHashMap<VertexHandle, std::uint32_t> by_vertex;
        for (std::uint32_t i = 0; i < faces.size(); ++i) {
            interrupt::poll();
            triangulate_face(v, faces[i], t);
            const std::size_t first = whole.vertices.size();
            append_face(t, whole, index, by_vertex);
            for (std::size_t k = first; k < whole.vertices.size(); ++k) sum = vec::add(sum, whole.vertices[k]);
            triangle_end.push_back(static_cast<std::uint32_t>(whole.triangles.size()));
            const std::optional<Point3> normal =
                t.rings.size() > 1 ? Face::normal(v, faces[i], t.rings) : std::nullopt;
            uses.add_face(i, t.rings, normal);
        }
    }
    const std::size_t count = whole.vertices.size();
    const Point3 centre = count ? vec::scale(sum, 1.0 / static_cast<double>(count)) : sum;
    const std::vector<bool> flip = uses.flips(whole, triangle_end, centre);
    for (std::size_t i = 0; i < flip.size(); ++i) {
        interrupt::poll_every(i);
        if (!flip[i]) continue;
        for (std::uint32_t k = i == 0 ? 0 : triangle_end[i - 1]; k < triangle_end[i]; ++k)
            std::swap(whole.triangles[k][1], whole.triangles[k][2]);
    }
    whole.compute_normals();
    return whole;
}

}  // namespace

TriangleMesh from_face(const TopologyStore& s, FaceHandle f) {
    return out_of_memory_for([&] { return std::string("the mesh of a face"); }, [&] { return face_mesh(s, f); });
}

TriangleMesh from_cell(const TopologyStore& s, CellHandle c) {
    std::size_t faces = 0;  // known once the cell is read
    return out_of_memory_for([&] { return "the mesh of " + std::to_string(faces) + " faces"; },
                             [&] { return cell_mesh(s, c, faces); });
}

}  // namespace vf::MeshGenerator

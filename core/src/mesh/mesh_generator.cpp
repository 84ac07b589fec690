#include "mesh/mesh_generator.h"

#include <cstdint>

#include "geometry/ring_geometry.h"
#include "mesh/triangulate.h"
#include "topology/cell.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::MeshGenerator {
namespace {

TriangleMesh mesh_of(const FaceTriangulation& t) {
    TriangleMesh m;
    m.vertices.reserve(3 * t.triangles.size());
    m.triangles.reserve(t.triangles.size());
    FlatHashMap<VertexHandle, std::uint32_t> index(t.corners.size());
    for (const polygon::Corner& c : t.triangles) {
        TriangleMesh::Triangle tri;
        for (int k = 0; k < 3; ++k) {
            VertexHandle v = t.corners[c[k]];
            if (const std::uint32_t* i = index.find(v)) {
                tri[k] = *i;
            } else {
                tri[k] = static_cast<std::uint32_t>(m.vertices.size());
                index.insert_or_assign(v, tri[k]);
                m.vertices.push_back(t.points[c[k]]);
            }
        }
        m.triangles.push_back(tri);
    }
    return m;
}

// Which faces of a shell to turn over so that all are wound outward.
//
// Two faces that share an edge agree when they walk it in opposite
// directions; a breadth-first walk over the edges used by exactly two faces
// settles each face relative to the first of its group. Each group is then
// turned over as a whole when its triangles enclose negative volume about
// `centre` (for a closed group the volume does not depend on the centre; for
// loose faces the centre of the whole cell decides which side is out).
std::vector<bool> outward_flips(const TopologyStore& s, const std::vector<FaceHandle>& faces,
                                const std::vector<TriangleMesh>& meshes, const Point3& centre) {
    const std::size_t n = faces.size();
    struct Use {
        std::uint32_t face;
        bool forward;  // walked from the lower vertex id to the higher
    };
    FlatHashMap<std::uint64_t, std::vector<Use>, PairHash> uses;
    std::vector<std::vector<std::uint64_t>> face_edges(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        interrupt::poll_every<6>(i);
        const std::vector<WireHandle> wires = Face::wires(s, faces[i]);
        const std::optional<Point3> normal = wires.size() > 1 ? Face::normal(s, faces[i]) : std::nullopt;
        for (std::size_t w = 0; w < wires.size(); ++w) {
            std::vector<VertexHandle> ring = Wire::vertices(s, wires[w]);
            // A hole meets its neighbours along its own edges; one drawn the
            // same way round as the outline is walked backwards, as the
            // triangles of the face walk it.
            bool reversed = false;
            if (w > 0) {
                const std::optional<Point3> hole = Ring::newell_normal(Vertex::points(s, ring));
                reversed = normal && hole && vec::dot(*hole, *normal) > 0.0;
            }
            for (std::size_t k = 0; k < ring.size(); ++k) {
                VertexHandle a = ring[k], b = ring[(k + 1) % ring.size()];
                if (a == b) continue;
                std::uint64_t key = vertex_pair_key(a.index, b.index);
                std::vector<Use>* list = uses.find(key);
                if (!list) {
                    uses.insert_or_assign(key, {});
                    list = uses.find(key);
                }
                list->push_back({i, (a.index < b.index) != reversed});
                face_edges[i].push_back(key);
            }
        }
    }
    std::vector<bool> flip(n, false);
    std::vector<bool> seen(n, false);
    std::vector<std::uint32_t> group;
    for (std::uint32_t start = 0; start < n; ++start) {
        if (seen[start]) continue;
        group.assign(1, start);
        seen[start] = true;
        for (std::size_t g = 0; g < group.size(); ++g) {
            const std::uint32_t i = group[g];
            for (std::uint64_t key : face_edges[i]) {
                const std::vector<Use>& list = *uses.find(key);
                if (list.size() != 2 || list[0].face == list[1].face) continue;
                const Use& mine = list[0].face == i ? list[0] : list[1];
                const Use& other = list[0].face == i ? list[1] : list[0];
                if (seen[other.face]) continue;
                seen[other.face] = true;
                flip[other.face] = flip[i] ^ (mine.forward == other.forward);
                group.push_back(other.face);
            }
        }
        double volume = 0.0;
        for (std::uint32_t i : group) {
            const TriangleMesh& m = meshes[i];
            double face_volume = 0.0;
            for (const TriangleMesh::Triangle& t : m.triangles) {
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

}  // namespace

TriangleMesh from_face(const TopologyStore& s, FaceHandle f) {
    TriangleMesh m = mesh_of(triangulate_face(s, f));
    m.compute_normals();
    return m;
}

TriangleMesh from_cell(const TopologyStore& s, CellHandle c) {
    std::vector<FaceHandle> faces = Shell::faces(s, Cell::outer_shell(s, c));
    std::vector<TriangleMesh> meshes;
    meshes.reserve(faces.size());
    Point3 sum{0.0, 0.0, 0.0};
    std::size_t count = 0;
    for (FaceHandle f : faces) {
        interrupt::poll();
        meshes.push_back(mesh_of(triangulate_face(s, f)));
        for (const Point3& p : meshes.back().vertices) sum = vec::add(sum, p);
        count += meshes.back().vertices.size();
    }
    const Point3 centre = count ? vec::scale(sum, 1.0 / static_cast<double>(count)) : sum;
    std::vector<bool> flip = outward_flips(s, faces, meshes, centre);
    TriangleMesh whole;
    std::size_t triangle_count = 0;
    for (const TriangleMesh& m : meshes) triangle_count += m.triangles.size();
    whole.vertices.reserve(count);
    whole.triangles.reserve(triangle_count);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (flip[i])
            for (TriangleMesh::Triangle& t : meshes[i].triangles) std::swap(t[1], t[2]);
        whole.append(meshes[i]);
    }
    whole.compute_normals();
    return whole;
}

}  // namespace vf::MeshGenerator

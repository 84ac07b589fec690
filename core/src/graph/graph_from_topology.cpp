#include "graph/graph_from_topology.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "graph/adjacency.h"
#include "graph/coincident_faces.h"
#include "graph/graph_store.h"
#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"
#include "utilities/vec3.h"
#include "utilities/interrupt.h"

namespace vf::GraphUtil {

namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using VertexKey = std::array<std::int64_t, 3>;
using EdgeKey = std::array<VertexKey, 2>;  // the two ends in ascending order

struct KeyHash {
    std::size_t operator()(const VertexKey& k) const noexcept {
        return static_cast<std::size_t>(mix_hash(mix_hash(mix_hash(static_cast<std::uint64_t>(k[0])) ^
                                                          static_cast<std::uint64_t>(k[1])) ^
                                                 static_cast<std::uint64_t>(k[2])));
    }
    std::size_t operator()(const EdgeKey& k) const noexcept { return (*this)(k[0]) * 31 ^ (*this)(k[1]); }
};

VertexKey vertex_key(const Point3& p, double reciprocal) noexcept {
    return {key_round(p.x, reciprocal), key_round(p.y, reciprocal), key_round(p.z, reciprocal)};
}

EdgeKey edge_key(const Point3& a, const Point3& b, double reciprocal) noexcept {
    EdgeKey k{vertex_key(a, reciprocal), vertex_key(b, reciprocal)};
    if (k[1] < k[0]) std::swap(k[0], k[1]);
    return k;
}

// What a dual graph is made of, decided before any record is made.
struct Dual {
    std::vector<Point3> positions;  // of the new graph vertices, one per element
    // Per element position, the position of the element's graph vertex: that
    // of its last occurrence, where an element occurs more than once.
    std::vector<std::uint32_t> owner;
    Pairs joins;  // graph edges as positions of graph vertices, start first
};

template <class H>
std::vector<std::uint32_t> last_occurrences(const std::vector<H>& elements) {
    if (elements.size() > graph::kMaxVertices) throw KernelError("A graph has at most 2147483647 vertices");
    FlatHashMap<H, std::uint32_t> last(elements.size());
    for (std::uint32_t i = 0; i < elements.size(); ++i) last.insert_or_assign(elements[i], i);
    std::vector<std::uint32_t> out(elements.size());
    for (std::uint32_t i = 0; i < elements.size(); ++i) out[i] = *last.find(elements[i]);
    return out;
}

// Elements are read on the worker pool in pieces of this many.
constexpr std::size_t kGrain = 64;

// The graph vertex positions of the elements, one per element in order.
template <class H, class Position>
Dual with_elements(const std::vector<H>& elements, const Position& position) {
    Dual d;
    d.owner = last_occurrences(elements);
    d.positions = parallel::map(elements, position, kGrain);
    return d;
}

// The start and end position of each edge, two per edge.
std::vector<Point3> end_points(const TopologyStore& s, const std::vector<EdgeHandle>& edges) {
    std::vector<VertexHandle> ends;
    ends.reserve(2 * edges.size());
    for (EdgeHandle e : edges) {
        const auto [a, b] = Edge::vertices(s, e);
        ends.push_back(a);
        ends.push_back(b);
    }
    return Vertex::points(s, ends);
}

// Element positions filed under keys, the keys numbered in the order they were
// first filed (the order in which their pairs are joined).
template <class Key>
class KeyFiling {
public:
    void file(const Key& key, std::uint32_t element) {
        const std::uint32_t* known = groups_.find(key);
        const std::uint32_t group = known ? *known : static_cast<std::uint32_t>(groups_.size());
        if (!known) groups_.insert_or_assign(key, group);
        filed_.emplace_back(group, element);
    }

    // Every two elements filed under one key, in filing order within the key,
    // joined once per pair of graph vertices in the order first met.
    Pairs join(const std::vector<std::uint32_t>& owner) const {
        const std::size_t groups = groups_.size();
        std::vector<std::size_t> start(groups + 1, 0);
        for (const auto& [g, e] : filed_) ++start[g + 1];
        for (std::size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
        std::vector<std::uint32_t> members(filed_.size());
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (const auto& [g, e] : filed_) members[fill[g]++] = e;

        std::size_t candidates = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t k = start[g + 1] - start[g];
            candidates += k * (k - 1) / 2;  // k < 2^32, so no wrap
            if (candidates > kMaxKeyPairs)
                throw KernelError("A dual graph's elements share keys in at most " + std::to_string(kMaxKeyPairs) +
                                  " pairs");
        }
        FlatHashSet<std::uint64_t, PairHash> joined;
        Pairs out;
        for (std::size_t g = 0; g < groups; ++g)
            for (std::size_t i = start[g]; i < start[g + 1]; ++i) {
                interrupt::poll_every(i);
                for (std::size_t j = i + 1; j < start[g + 1]; ++j) {
                    const std::uint32_t a = owner[members[i]], b = owner[members[j]];
                    if (!joined.insert(vertex_pair_key(a, b))) continue;
                    if (out.size() == kMaxDualEdges)
                        throw KernelError("A dual graph has at most " + std::to_string(kMaxDualEdges) + " edges");
                    out.emplace_back(a, b);
                }
            }
        return out;
    }

private:
    FlatHashMap<Key, std::uint32_t, KeyHash> groups_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> filed_;
};

// Edges of a wire, joined where an end of one rounds to the key of an end of
// another.
Dual wire_dual(const TopologyStore& s, WireHandle w, bool direct, double tolerance) {
    const std::vector<EdgeHandle> edges = Wire::edges(s, w);
    Dual d = with_elements(edges, [&](EdgeHandle e) { return Edge::midpoint(s, e); });
    if (!direct) return d;
    const std::vector<Point3> ends = end_points(s, edges);
    const double reciprocal = 1.0 / tolerance;
    KeyFiling<VertexKey> filing;
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
        filing.file(vertex_key(ends[2 * i], reciprocal), i);
        filing.file(vertex_key(ends[2 * i + 1], reciprocal), i);
    }
    d.joins = filing.join(d.owner);
    return d;
}

// Faces of a shell, joined where an edge of one has the key of an edge of
// another.
Dual shell_dual(const TopologyStore& s, ShellHandle sh, bool direct, double tolerance) {
    const std::vector<FaceHandle> faces = Shell::faces(s, sh);
    Dual d = with_elements(faces, [&](FaceHandle f) { return Face::center_of_mass(s, f); });
    if (!direct) return d;
    const double reciprocal = 1.0 / tolerance;
    KeyFiling<EdgeKey> filing;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        const std::vector<Point3> ends = end_points(s, Face::distinct_edges(s, faces[i]));
        for (std::size_t k = 0; k < ends.size(); k += 2) filing.file(edge_key(ends[k], ends[k + 1], reciprocal), i);
    }
    d.joins = filing.join(d.owner);
    return d;
}

Point3 cell_centre(const TopologyStore& s, CellHandle c) { return Shell::center_of_mass(s, Cell::outer_shell(s, c)); }

// A face of a complex, read once however many cells hold it.
struct FaceMeasure {
    double area;
    Point3 centre;
    std::optional<Point3> first_vertex;
    graph::FaceBox box;
};

// A cell's faces (as Cell::faces lists them) and how many of them, from the
// front, are its outer shell's.
struct CellFaces {
    std::vector<FaceHandle> faces;
    std::size_t outer = 0;
};

CellFaces faces_of(const TopologyStore& s, CellHandle c) {
    CellFaces out;
    const std::vector<ShellHandle> shells = Cell::shells(s, c);  // the outer one first
    for (std::size_t k = 0; k < shells.size(); ++k) {
        const std::vector<FaceHandle> part = Shell::faces(s, shells[k]);
        if (k == 0) out.outer = part.size();
        out.faces.insert(out.faces.end(), part.begin(), part.end());
    }
    return out;
}

// Cells of a complex, joined where a face of one lies on a face of another.
// Each cell's vertex is the centre of its outer shell, weighed face by face
// in the shell's order as Shell::center_of_mass weighs it, from measures read
// once per face.
Dual complex_dual(const TopologyStore& s, CellComplexHandle cc, bool direct, double tolerance) {
    const std::vector<CellHandle> cells = CellComplex::cells(s, cc);
    const std::vector<CellFaces> listed =
        parallel::map(cells, [&](CellHandle c) { return faces_of(s, c); }, kGrain);
    FlatHashMap<FaceHandle, std::uint32_t> face_number;
    std::vector<FaceHandle> faces;
    std::vector<std::vector<std::uint32_t>> cell_faces(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (FaceHandle f : listed[i].faces) {
            const std::uint32_t* known = face_number.find(f);
            const auto number = known ? *known : static_cast<std::uint32_t>(faces.size());
            if (!known) {
                face_number.insert_or_assign(f, number);
                faces.push_back(f);
            }
            cell_faces[i].push_back(number);
        }
    const std::vector<FaceMeasure> measures = parallel::map(
        faces,
        [&](FaceHandle f) {
            const Face::Rings r = Face::rings(s, f);
            const std::optional<Point3> first = r.distinct.empty() ? std::nullopt : std::optional(r.distinct[0]);
            return FaceMeasure{Face::area(r), Face::center_of_mass(r), first, graph::face_box(r.distinct)};
        },
        kGrain);

    Dual d;
    d.owner = last_occurrences(cells);
    d.positions.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Shell::FaceCentres centre;
        for (std::size_t k = 0; k < listed[i].outer; ++k) {
            const FaceMeasure& m = measures[cell_faces[i][k]];
            centre.add(m.first_vertex, m.centre, m.area);
        }
        d.positions.push_back(centre.result());
    }
    if (!direct) return d;
    std::vector<graph::FaceBox> boxes;
    boxes.reserve(measures.size());
    for (const FaceMeasure& m : measures) boxes.push_back(m.box);
    for (const auto& [i, j] : graph::coincident_cells(boxes, cell_faces, tolerance, kMaxDualEdges))
        d.joins.emplace_back(d.owner[i], d.owner[j]);
    return d;
}

Dual single(Point3 p) {
    Dual d;
    d.positions.push_back(p);
    d.owner.push_back(0);
    return d;
}

Dual dual_of(const TopologyStore& s, AnyHandle h, bool direct, double tolerance) {
    switch (h.kind) {
        case TopologyKind::Edge: return single(Edge::midpoint(s, h.as<TopologyKind::Edge>()));
        case TopologyKind::Wire: return wire_dual(s, h.as<TopologyKind::Wire>(), direct, tolerance);
        case TopologyKind::Face: return single(Face::center_of_mass(s, h.as<TopologyKind::Face>()));
        case TopologyKind::Shell: return shell_dual(s, h.as<TopologyKind::Shell>(), direct, tolerance);
        case TopologyKind::Cell: return single(cell_centre(s, h.as<TopologyKind::Cell>()));
        case TopologyKind::CellComplex:
            return complex_dual(s, h.as<TopologyKind::CellComplex>(), direct, tolerance);
        default: return {};
    }
}

}  // namespace

std::int64_t key_round(double v, double reciprocal) noexcept {
    const double r = std::round(v * reciprocal);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775808.0) return INT64_MAX;
    if (r < -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(r);
}

std::string vertex_geometry_key(const TopologyStore& s, VertexHandle v, double tolerance) {
    const VertexKey k = vertex_key(Vertex::point(s, v), 1.0 / tolerance);
    std::string text = "(";
    for (int c = 0; c < 3; ++c) text.append(std::to_string(k[c])).push_back(c < 2 ? ',' : ')');
    return text;
}

GraphClusters by_topology(TopologyStore& s, AnyHandle topology, bool direct, double tolerance) {
    if (topology.kind == TopologyKind::Vertex) {
        const VertexHandle v = topology.as<TopologyKind::Vertex>();
        return make_graph(s, {v}, {});  // refuses a stale vertex
    }
    if (topology.kind == TopologyKind::Cluster) {
        Cluster::size(s, topology.as<TopologyKind::Cluster>());  // refuses a stale cluster; its members are not read
        return make_graph(s, {}, {});
    }
    const Dual d = dual_of(s, topology, direct, tolerance);
    std::vector<VertexHandle> vertices;
    vertices.reserve(d.positions.size());
    for (const Point3& p : d.positions) {
        interrupt::poll_every(vertices.size());
        vertices.push_back(s.add_vertex(p.x, p.y, p.z));
    }
    std::vector<EdgeHandle> edges;
    edges.reserve(d.joins.size());
    for (const auto& [a, b] : d.joins) {
        interrupt::poll_every(edges.size());
        edges.push_back(s.add_edge(vertices[a], vertices[b]));
    }
    return make_graph(s, vertices, edges);
}

}  // namespace vf::GraphUtil

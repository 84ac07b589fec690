#include "graph/graph_from_topology.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <string>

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
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/wire.h"
#include "topology/write_plan.h"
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

// Elements are read on the worker pool in pieces of this many, each piece
// under a view of its own.
constexpr std::size_t kGrain = 64;

// The faces' measures, read on the pool: measure(view, face, rings) per face,
// in face order.
template <class Measure>
auto measure_faces(const TopologyStore& s, const std::vector<FaceHandle>& faces, const Measure& measure) {
    using R = std::invoke_result_t<const Measure&, Below<TopologyKind::Face>, FaceHandle, Face::Rings&>;
    std::vector<R> out(faces.size());
    const std::size_t pieces = (faces.size() + kGrain - 1) / kGrain;
    parallel::for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        ViewBelow<TopologyKind::Face> v(s);
        Face::Rings rings;
        for (std::size_t i = k * kGrain, end = std::min(faces.size(), i + kGrain); i < end; ++i)
            out[i] = measure(v, faces[i], rings);
    });
    return out;
}

// The start and end position of an edge.
template <KindSet M>
std::pair<Point3, Point3> end_points(ViewRef<M> v, EdgeHandle e) {
    const EdgeRecord& r = v.at(e);
    return {v.point(r.start), v.point(r.end)};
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
    ReadView<TopologyKind::Wire, TopologyKind::Edge, TopologyKind::Vertex> v(s);
    const std::vector<EdgeHandle>& edges = v.at(w).edges;
    Dual d;
    d.owner = last_occurrences(edges);
    std::vector<std::pair<Point3, Point3>> ends;
    ends.reserve(edges.size());
    d.positions.reserve(edges.size());
    for (EdgeHandle e : edges) {
        const auto [a, b] = ends.emplace_back(end_points(ViewRef<kKinds<TopologyKind::Edge, TopologyKind::Vertex>>(v), e));
        d.positions.push_back(Point3{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5});
    }
    if (!direct) return d;
    const double reciprocal = 1.0 / tolerance;
    KeyFiling<VertexKey> filing;
    for (std::uint32_t i = 0; i < edges.size(); ++i) {
        filing.file(vertex_key(ends[i].first, reciprocal), i);
        filing.file(vertex_key(ends[i].second, reciprocal), i);
    }
    d.joins = filing.join(d.owner);
    return d;
}

// Faces of a shell, joined where an edge of one has the key of an edge of
// another.
Dual shell_dual(const TopologyStore& s, ShellHandle sh, bool direct, double tolerance) {
    const std::vector<FaceHandle> faces = Shell::faces(s, sh);
    Dual d;
    d.owner = last_occurrences(faces);
    d.positions = measure_faces(s, faces, [](Below<TopologyKind::Face> v, FaceHandle f, Face::Rings& r) {
        return Face::center_of_mass(v, f, r);
    });
    if (!direct) return d;
    const double reciprocal = 1.0 / tolerance;
    KeyFiling<EdgeKey> filing;
    ViewBelow<TopologyKind::Face> v(s);
    std::vector<EdgeHandle> edges;
    Walk::Distinct<EdgeHandle> distinct;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        Walk::collect<TopologyKind::Edge>(v, faces[i], edges);
        distinct.keep_first(edges);
        for (EdgeHandle e : edges) {
            const auto [a, b] = end_points(ViewRef<kKinds<TopologyKind::Edge, TopologyKind::Vertex>>(v), e);
            filing.file(edge_key(a, b, reciprocal), i);
        }
    }
    d.joins = filing.join(d.owner);
    return d;
}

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

// Cells of a complex, joined where a face of one lies on a face of another.
// Each cell's vertex is the centre of its outer shell, weighed face by face
// in the shell's order as Shell::center_of_mass weighs it, from measures read
// once per face.
Dual complex_dual(const TopologyStore& s, CellComplexHandle cc, bool direct, double tolerance) {
    std::vector<CellHandle> cells;
    std::vector<CellFaces> listed;
    {
        ReadView<TopologyKind::CellComplex, TopologyKind::Cell, TopologyKind::Shell> v(s);
        cells = v.at(cc).cells;
        listed.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            std::size_t k = 0;  // the outer shell first
            Walk::cell_shells(v, cells[i], [&](ShellHandle sh) {
                const std::vector<FaceHandle>& part = v.at(sh).faces;
                if (k++ == 0) listed[i].outer = part.size();
                listed[i].faces.insert(listed[i].faces.end(), part.begin(), part.end());
            });
        }
    }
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
    const std::vector<FaceMeasure> measures =
        measure_faces(s, faces, [](Below<TopologyKind::Face> v, FaceHandle f, Face::Rings& r) {
            Face::read_rings(v, f, r);
            const std::optional<Point3> first = r.distinct.empty() ? std::nullopt : std::optional(r.distinct[0]);
            return FaceMeasure{Face::area(r), Face::center_of_mass(r), first, graph::face_box(r.distinct)};
        });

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
        case TopologyKind::Cell: return single(Cell::center_of_mass(s, h.as<TopologyKind::Cell>()));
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

namespace {

GraphClusters graph_of(TopologyStore& s, AnyHandle topology, bool direct, double tolerance) {
    if (topology.kind == TopologyKind::Vertex) {
        const VertexHandle v = topology.as<TopologyKind::Vertex>();
        return make_graph(s, {v}, {});  // refuses a stale vertex
    }
    if (topology.kind == TopologyKind::Cluster) {
        Cluster::size(s, topology.as<TopologyKind::Cluster>());  // refuses a stale cluster; its members are not read
        return make_graph(s, {}, {});
    }
    const Dual d = dual_of(s, topology, direct, tolerance);
    // One write: a vertex per element, then the edges, then the vertex and
    // the edge cluster (the order of the identifiers is that of the one-record
    // writers called one after the other).
    WritePlan plan;
    plan.reserve({d.positions.size(), d.joins.size(), 0, 0, 0, 0, 0, 2}, 0);
    std::vector<MemberRef> vertices, edges;
    vertices.reserve(d.positions.size());
    edges.reserve(d.joins.size());
    for (const Point3& p : d.positions) {
        interrupt::poll_every(vertices.size());
        vertices.push_back(MemberRef::planned(TopologyKind::Vertex, plan.vertex(p).handle.index));
    }
    SharedEdges shared(d.joins.size());
    std::vector<EdgeRef> made;
    for (const auto& [a, b] : d.joins) {
        interrupt::poll_every(edges.size());
        const EdgeRef e = shared.use(plan, VertexRef::planned(a), VertexRef::planned(b)).edge;
        edges.push_back(MemberRef::planned(TopologyKind::Edge, e.handle.index));
    }
    const auto vertex_cluster = plan.cluster(vertices);
    const auto edge_cluster = plan.cluster(edges);
    const Written w = write(s, std::move(plan));
    return GraphClusters{w.handle(vertex_cluster), w.handle(edge_cluster)};
}

}  // namespace

GraphClusters by_topology(TopologyStore& s, AnyHandle topology, bool direct, double tolerance) {
    return out_of_memory_for([&] { return std::string("the graph of a ") + kind_name(topology.kind); },
                             [&] { return graph_of(s, topology, direct, tolerance); });
}

}  // namespace vf::GraphUtil

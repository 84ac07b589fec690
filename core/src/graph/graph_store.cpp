#include "graph/graph_store.h"

#include <algorithm>

#include "graph/read_cache.h"
#include "topology/cluster.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::GraphUtil {

using graph::kNone;

namespace {

// Record index -> vertex-list position: a plain array when the table is not
// much larger than the list, else a hash map.
class IndexMap {
public:
    IndexMap(std::size_t table_size, std::size_t count) : dense_mode_(table_size <= 16 * count + 4096) {
        if (dense_mode_) dense_.assign(table_size, kNone);
        else sparse_.reserve(count);
    }
    std::uint32_t find(std::uint32_t index) const noexcept {
        if (dense_mode_) return index < dense_.size() ? dense_[index] : kNone;
        const std::uint32_t* hit = sparse_.find(index);
        return hit ? *hit : kNone;
    }
    // False when the index is present already.
    bool insert(std::uint32_t index, std::uint32_t value) {
        if (dense_mode_) {
            if (dense_[index] != kNone) return false;
            dense_[index] = value;
            return true;
        }
        if (sparse_.find(index)) return false;
        sparse_.insert_or_assign(index, value);
        return true;
    }

private:
    bool dense_mode_;
    std::vector<std::uint32_t> dense_;
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> sparse_;
};

template <TopologyKind K>
std::size_t table_size(const TopologyStore& s) {
    return ReadView<K>(s).template count<K>();
}

template <TopologyKind K>
struct MemberList {
    std::vector<Handle<K>> list;
    IndexMap positions;  // record index -> list position
};

// The members of one kind, each at its first occurrence. The members of a live
// cluster are live records, so one record index names one handle; a cluster
// holding other kinds is gathered by the cluster reader.
template <TopologyKind K>
MemberList<K> member_list(const TopologyStore& s, ClusterHandle c) {
    std::vector<AnyHandle> members = Cluster::members(s, c);
    const bool uniform = std::all_of(members.begin(), members.end(), [](const AnyHandle& m) { return m.kind == K; });
    std::vector<Handle<K>> gathered;
    if (!uniform) {
        if constexpr (K == TopologyKind::Vertex) gathered = Cluster::vertices(s, c);
        else gathered = Cluster::edges(s, c);
    }
    const std::size_t count = uniform ? members.size() : gathered.size();
    if (count >= kNone) throw KernelError(std::string("A graph has at most 4294967294 ") + kind_name(K) + " members");
    MemberList<K> out{{}, IndexMap(table_size<K>(s), count)};
    out.list.reserve(count);
    auto add = [&](Handle<K> h) {
        if (out.positions.insert(h.index, static_cast<std::uint32_t>(out.list.size()))) out.list.push_back(h);
    };
    if (uniform)
        for (std::size_t i = 0; i < members.size(); ++i) {
            interrupt::poll_every(i);
            add(members[i].as<K>());
        }
    else
        for (std::size_t i = 0; i < gathered.size(); ++i) {
            interrupt::poll_every(i);
            add(gathered[i]);
        }
    return out;
}

void read_positions(const TopologyStore& s, GraphSnapshot& g) {
    g.positions.reserve(g.vertices.size());
    ReadView<TopologyKind::Vertex> view(s);
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        interrupt::poll_every(i);
        g.positions.push_back(view.point(g.vertices[i]));
    }
}

}  // namespace

std::vector<VertexHandle> vertices(const TopologyStore& s, GraphClusters g) {
    return member_list<TopologyKind::Vertex>(s, g.vertices).list;
}

std::vector<EdgeHandle> edges(const TopologyStore& s, GraphClusters g) {
    return member_list<TopologyKind::Edge>(s, g.edges).list;
}

GraphSnapshot read_vertices(const TopologyStore& s, GraphClusters g) {
    GraphSnapshot out;
    out.vertices = vertices(s, g);
    read_positions(s, out);
    return out;
}

namespace {

// The edge list and where each end is: its own record's place in the vertex
// list, or a place in `outside` with its position.
void read_edge_ends(const TopologyStore& s, GraphClusters g, const MemberList<TopologyKind::Vertex>& vertices,
                    GraphSnapshot& out) {
    out.edges = edges(s, g);
    const std::size_t n = vertices.list.size();
    if (n + 2 * out.edges.size() >= kNone) throw KernelError("A graph has at most 4294967294 vertices and edge ends");
    out.end_refs.reserve(2 * out.edges.size());
    // Edges and vertices, both held for one pass.
    ReadView<TopologyKind::Edge, TopologyKind::Vertex> view(s);
    for (std::size_t k = 0; k < out.edges.size(); ++k) {
        interrupt::poll_every(k);
        const EdgeRecord& r = view.at(out.edges[k]);
        for (VertexHandle end : {r.start, r.end}) {
            const std::uint32_t i = vertices.positions.find(end.index);
            if (i != kNone && vertices.list[i] == end) {
                out.end_refs.push_back(i);
            } else {
                out.end_refs.push_back(static_cast<std::uint32_t>(n + out.outside.size()));
                out.outside.push_back(view.point(end));
            }
        }
    }
}

// Graphs with fewer vertices and edges than this are read on one thread.
constexpr std::size_t kSideBySide = 16384;

}  // namespace

GraphSnapshot read_graph(const TopologyStore& s, GraphClusters g) {
    GraphSnapshot out;
    MemberList<TopologyKind::Vertex> vertices = member_list<TopologyKind::Vertex>(s, g.vertices);
    read_edge_ends(s, g, vertices, out);
    out.vertices = std::move(vertices.list);
    read_positions(s, out);
    return out;
}

LocatedGraph read_located_now(const TopologyStore& s, GraphClusters g, double tolerance) {
    LocatedGraph out;
    GraphSnapshot& snap = out.snapshot;
    MemberList<TopologyKind::Vertex> vertices = member_list<TopologyKind::Vertex>(s, g.vertices);
    const std::size_t n = vertices.list.size();
    if (n > graph::kMaxVertices) throw KernelError("A graph has at most 2147483647 vertices");
    snap.vertices = vertices.list;
    // The vertices' positions and where they are located, beside the edges'
    // ends: the two read different records.
    auto locate_vertices = [&] {
        read_positions(s, snap);
        out.index = graph::PositionIndex(snap.positions, tolerance);
        out.sources = out.index.first_matches();
    };
    auto read_ends = [&] { read_edge_ends(s, g, vertices, snap); };
    if (n + Cluster::size(s, g.edges) < kSideBySide) {
        locate_vertices();
        read_ends();
    } else {
        parallel::both(locate_vertices, read_ends);
    }
    // An end whose own record is a graph vertex sits exactly at that vertex's
    // position, so it is located where that vertex is.
    out.ends.resize(snap.end_refs.size());
    for (std::size_t k = 0; k < out.ends.size(); ++k) {
        interrupt::poll_every(k);
        const std::uint32_t r = snap.end_refs[k];
        out.ends[k] = r < n ? out.sources[r] : out.index.first_match(snap.outside[r - n]);
    }
    out.adjacency = graph::build_adjacency(n, out.ends);
    return out;
}

std::shared_ptr<const LocatedGraph> read_located(const TopologyStore& s, GraphClusters g, double tolerance) {
    const ReadKey key = read_key(s, g, tolerance);
    if (std::shared_ptr<const LocatedGraph> kept = find_read(key)) return kept;
    auto read = std::make_shared<const LocatedGraph>(read_located_now(s, g, tolerance));
    keep_read(key, read);
    return read;
}

GraphClusters make_graph(TopologyStore& s, const std::vector<VertexHandle>& vertices,
                         const std::vector<EdgeHandle>& edges) {
    {
        ReadView<TopologyKind::Edge, TopologyKind::Vertex> view(s);
        for (std::size_t i = 0; i < edges.size(); ++i) {
            interrupt::poll_every(i);
            view.at(edges[i]);
        }
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            interrupt::poll_every(i);
            view.at(vertices[i]);
        }
    }
    GraphClusters g;
    g.vertices = Cluster::by_vertices(s, vertices);
    g.edges = Cluster::by_edges(s, edges);
    return g;
}

std::vector<VertexHandle> vertices_at(const GraphSnapshot& g, const std::vector<std::uint32_t>& positions) {
    std::vector<VertexHandle> out;
    out.reserve(positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        interrupt::poll_every(k);
        out.push_back(g.vertices[positions[k]]);
    }
    return out;
}

}  // namespace vf::GraphUtil

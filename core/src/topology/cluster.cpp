#include "topology/cluster.h"

#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "utilities/ring_geometry.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::Cluster {

ClusterHandle by_vertices(TopologyStore& s, const std::vector<VertexHandle>& vertices) {
    return s.add_cluster(std::vector<AnyHandle>(vertices.begin(), vertices.end()));
}

ClusterHandle by_edges(TopologyStore& s, const std::vector<EdgeHandle>& edges) {
    return s.add_cluster(std::vector<AnyHandle>(edges.begin(), edges.end()));
}

std::vector<AnyHandle> members(const TopologyStore& s, ClusterHandle c) {
    return read_record(s, c, [](const ClusterRecord& r) { return r.members; });
}

namespace {

// Walks the members depth first in stored order (nested clusters in place, with
// an explicit stack so that deep nesting cannot overflow the call stack) and
// hands each non-cluster member to `visit`.
template <class Visit>
void walk_members(const TopologyStore& s, ClusterHandle root, Visit visit) {
    struct Frame {
        std::vector<AnyHandle> members;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({members(s, root)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.members.size()) {
            stack.pop_back();
            continue;
        }
        AnyHandle m = top.members[top.next++];
        if (m.kind == TopologyKind::Cluster) stack.push_back({members(s, m.as<TopologyKind::Cluster>())});
        else visit(m);
    }
}

template <class H>
struct Gather {
    std::vector<H> out;
    FlatHashSet<H> seen;
    void add(const std::vector<H>& items) { append_unique(out, seen, items); }
    void add(H h) {
        if (seen.insert(h)) out.push_back(h);
    }
};

}  // namespace

std::vector<VertexHandle> vertices(const TopologyStore& s, ClusterHandle c) {
    Gather<VertexHandle> g;
    walk_members(s, c, [&](AnyHandle m) {
        switch (m.kind) {
            case TopologyKind::Vertex: g.add(m.as<TopologyKind::Vertex>()); break;
            case TopologyKind::Edge: {
                auto [a, b] = Edge::vertices(s, m.as<TopologyKind::Edge>());
                g.add(a);
                g.add(b);
                break;
            }
            case TopologyKind::Wire: g.add(Wire::vertices(s, m.as<TopologyKind::Wire>())); break;
            case TopologyKind::Face: g.add(Face::vertices(s, m.as<TopologyKind::Face>())); break;
            case TopologyKind::Shell: g.add(Shell::vertices(s, m.as<TopologyKind::Shell>())); break;
            case TopologyKind::Cell: g.add(Cell::vertices(s, m.as<TopologyKind::Cell>())); break;
            case TopologyKind::CellComplex: g.add(CellComplex::vertices(s, m.as<TopologyKind::CellComplex>())); break;
            case TopologyKind::Cluster: break;
        }
    });
    return std::move(g.out);
}

std::vector<EdgeHandle> edges(const TopologyStore& s, ClusterHandle c) {
    Gather<EdgeHandle> g;
    walk_members(s, c, [&](AnyHandle m) {
        switch (m.kind) {
            case TopologyKind::Edge: g.add(m.as<TopologyKind::Edge>()); break;
            case TopologyKind::Wire: g.add(Wire::edges(s, m.as<TopologyKind::Wire>())); break;
            case TopologyKind::Face: g.add(Face::edges(s, m.as<TopologyKind::Face>())); break;
            case TopologyKind::Shell: g.add(Shell::edges(s, m.as<TopologyKind::Shell>())); break;
            case TopologyKind::Cell: g.add(Cell::edges(s, m.as<TopologyKind::Cell>())); break;
            case TopologyKind::CellComplex: g.add(CellComplex::edges(s, m.as<TopologyKind::CellComplex>())); break;
            default: s.check(m); break;
        }
    });
    return std::move(g.out);
}

std::vector<FaceHandle> faces(const TopologyStore& s, ClusterHandle c) {
    Gather<FaceHandle> g;
    walk_members(s, c, [&](AnyHandle m) {
        switch (m.kind) {
            case TopologyKind::Face: g.add(m.as<TopologyKind::Face>()); break;
            case TopologyKind::Shell: g.add(Shell::faces(s, m.as<TopologyKind::Shell>())); break;
            case TopologyKind::Cell: g.add(Cell::faces(s, m.as<TopologyKind::Cell>())); break;
            case TopologyKind::CellComplex: g.add(CellComplex::faces(s, m.as<TopologyKind::CellComplex>())); break;
            default: s.check(m); break;
        }
    });
    return std::move(g.out);
}

std::vector<CellHandle> cells(const TopologyStore& s, ClusterHandle c) {
    Gather<CellHandle> g;
    walk_members(s, c, [&](AnyHandle m) {
        switch (m.kind) {
            case TopologyKind::Cell: g.add(m.as<TopologyKind::Cell>()); break;
            case TopologyKind::CellComplex: g.add(CellComplex::cells(s, m.as<TopologyKind::CellComplex>())); break;
            default: s.check(m); break;
        }
    });
    return std::move(g.out);
}

Point3 center_of_mass(const TopologyStore& s, ClusterHandle c) {
    return Ring::mean(Vertex::points(s, vertices(s, c)));
}

}  // namespace vf::Cluster

#include "topology/cluster.h"

#include <algorithm>
#include <cmath>

#include "geometry/ring_geometry.h"
#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/face.h"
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

ClusterHandle by_faces(TopologyStore& s, const std::vector<FaceHandle>& faces) {
    return s.add_cluster(std::vector<AnyHandle>(faces.begin(), faces.end()));
}

ClusterHandle by_cells(TopologyStore& s, const std::vector<CellHandle>& cells) {
    return s.add_cluster(std::vector<AnyHandle>(cells.begin(), cells.end()));
}

std::vector<AnyHandle> members(const TopologyStore& s, ClusterHandle c) {
    return read_record(s, c, [](const ClusterRecord& r) { return r.members; });
}

std::size_t size(const TopologyStore& s, ClusterHandle c) {
    return read_record(s, c, [](const ClusterRecord& r) { return r.members.size(); });
}

bool is_empty(const TopologyStore& s, ClusterHandle c) { return size(s, c) == 0; }

namespace {

int dimension(TopologyKind k) noexcept {
    switch (k) {
        case TopologyKind::Vertex: return 0;
        case TopologyKind::Edge:
        case TopologyKind::Wire: return 1;
        case TopologyKind::Face:
        case TopologyKind::Shell: return 2;
        default: return 3;
    }
}

}  // namespace

std::optional<int> highest_dimension(const TopologyStore& s, ClusterHandle c) {
    return read_record(s, c, [](const ClusterRecord& r) -> std::optional<int> {
        if (r.members.empty()) return std::nullopt;
        int best = 0;
        for (const AnyHandle& m : r.members) best = std::max(best, dimension(m.kind));
        return best;
    });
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

BoundingBox bounding_box(const TopologyStore& s, ClusterHandle c) {
    std::vector<Point3> points = Vertex::points(s, vertices(s, c));
    if (points.empty()) return {};
    const Point3& first = points.front();
    BoundingBox b{first.x, first.y, first.z, first.x, first.y, first.z};
    // fmin and fmax keep the number when one operand is NaN, so even a NaN
    // start is replaced by the first number that follows.
    for (const Point3& p : points) {
        const double coords[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            b[a] = std::fmin(b[a], coords[a]);
            b[3 + a] = std::fmax(b[3 + a], coords[a]);
        }
    }
    return b;
}

}  // namespace vf::Cluster

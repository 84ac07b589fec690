/*
 * Builds clusters from typed handles and answers questions about what lies in them. The builders
 * turn their handles into AnyHandle members, and the plain readers take what they need from the
 * record through read_record. The entity queries share one walk that goes down through nested
 * clusters, gathers one kind and drops repeats. The centre and the bounding box start from the
 * vertices so gathered, so a vertex shared by several members weighs once.
 */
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
#include "topology/views.h"
#include "topology/walks.h"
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
        // Cells, cell complexes and clusters end here. A nested cluster holding a single vertex
        // still gives 3, because its own members are not looked at.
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

// The records of kind To that the members give (Walk::below of each member,
// depth first through nested clusters, in stored order, with an explicit
// stack so that deep nesting cannot overflow the call stack), first
// occurrences kept, all under one view. A member of a kind below To gives
// nothing but must name a record.
template <TopologyKind To>
std::vector<Handle<To>> gathered(const TopologyStore& s, ClusterHandle root) {
    // The frames below point into the records' own member lists, so this view has to stay in scope
    // for the whole walk.
    ViewBelow<TopologyKind::Cluster> v(s);
    std::vector<Handle<To>> out;
    auto add = [&](Handle<To> h) { out.push_back(h); };
    struct Frame {
        const std::vector<AnyHandle>* members;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({&v.at(root).members});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.members->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before a nested cluster is pushed, so the walk resumes after it.
        // The push may also move the frames in memory, so top must not be used after it.
        const AnyHandle m = (*top.members)[top.next++];
        if (m.kind == TopologyKind::Cluster) {
            stack.push_back({&v.at(m.as<TopologyKind::Cluster>()).members});
            continue;
        }
        with_typed(m, [&](auto h) {
            // With To as Face, an edge member is only looked up, while a cell member is walked
            // down to its faces.
            if constexpr (static_cast<int>(decltype(h)::kind) < static_cast<int>(To)) v.at(h);
            else Walk::below<To>(ViewRef<kinds_below(TopologyKind::Cluster)>(v), h, add);
        });
    }
    // Members A, a cluster of B and A, then C gather A, B, A, C, which becomes A, B, C.
    Walk::Distinct<Handle<To>>().keep_first(out);
    return out;
}

}  // namespace

std::vector<VertexHandle> vertices(const TopologyStore& s, ClusterHandle c) { return gathered<TopologyKind::Vertex>(s, c); }
std::vector<EdgeHandle> edges(const TopologyStore& s, ClusterHandle c) { return gathered<TopologyKind::Edge>(s, c); }
std::vector<FaceHandle> faces(const TopologyStore& s, ClusterHandle c) { return gathered<TopologyKind::Face>(s, c); }
std::vector<CellHandle> cells(const TopologyStore& s, ClusterHandle c) { return gathered<TopologyKind::Cell>(s, c); }

Point3 center_of_mass(const TopologyStore& s, ClusterHandle c) {
    return Ring::mean(Vertex::points(s, vertices(s, c)));
}

BoundingBox bounding_box(const TopologyStore& s, ClusterHandle c) {
    std::vector<Point3> points = Vertex::points(s, vertices(s, c));
    // Has to come before front(), which needs at least one point.
    if (points.empty()) return {};
    const Point3& first = points.front();
    BoundingBox b{first.x, first.y, first.z, first.x, first.y, first.z};
    // fmin and fmax keep the number when one operand is NaN, so even a NaN
    // start is replaced by the first number that follows.
    for (const Point3& p : points) {
        // The box holds the three minima first and the three maxima after them: points (1, 5, 0)
        // and (3, 2, 0) give 1, 2, 0, 3, 5, 0.
        const double coords[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            b[a] = std::fmin(b[a], coords[a]);
            b[3 + a] = std::fmax(b[3 + a], coords[a]);
        }
    }
    return b;
}

}  // namespace vf::Cluster

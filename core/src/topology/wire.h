#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "topology/store.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::Wire {

// The ring rule of the wires made over corners (by_vertices, faces by
// vertices, profiles, face batches): an edge per consecutive pair of corners
// and, for a closed ring of three corners or more, the closing edge back to
// the first. A ring of two corners is one open edge, whatever was asked: a
// closed one-edge wire would lose its second vertex in every walk.
struct RingEdges {
    std::size_t count = 0;  // edges
    bool closed = false;    // the wire's closed flag
};
constexpr RingEdges ring_edges(std::size_t corners, bool closed) noexcept {
    if (corners < 2) return {};
    const bool ring = closed && corners > 2;
    return {ring ? corners : corners - 1, ring};
}
// visit(i, j) for each edge of that ring, from corner i to corner j, in order
// (noticing a stop between edges).
template <class Visit>
void for_each_ring_edge(std::size_t corners, bool closed, Visit&& visit) {
    const RingEdges ring = ring_edges(corners, closed);
    for (std::size_t i = 0; i < ring.count; ++i) {
        interrupt::poll_every<6>(i);
        visit(i, i + 1 == corners ? std::size_t{0} : i + 1);
    }
}

// Writers.
// The ring rule over edges made for sharing; refuses fewer than two vertices.
WireHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices, bool closed);
// by_vertices over new vertices at `points`, made in the same write.
WireHandle by_new_points(TopologyStore& s, const std::vector<Point3>& points, bool closed);
WireHandle by_edges(TopologyStore& s, std::vector<EdgeHandle> edges);
WireHandle reverse(TopologyStore& s, WireHandle w);

// Queries.
std::vector<EdgeHandle> edges(const TopologyStore& s, WireHandle w);
std::vector<bool> orientations(const TopologyStore& s, WireHandle w);
bool is_closed(const TopologyStore& s, WireHandle w);
// Entry vertex of each edge in walking order, plus the far end of the last edge
// when the wire is open.
std::vector<VertexHandle> vertices(const TopologyStore& s, WireHandle w);
std::vector<FaceHandle> faces(const TopologyStore& s, WireHandle w);
// Extent of the vertex walk; six zeros for a wire without vertices.
BoundingBox bounding_box(const TopologyStore& s, WireHandle w);
// True when the wire has at least two edges and, walked through its orientation
// flags, each edge leaves from the vertex the previous one reached (the last edge
// reaching the first edge's entry again when the wire is closed).
bool is_manifold(const TopologyStore& s, WireHandle w);

// Measures.
// Newell normal of the vertex ring (closing pair included also for an open
// wire); none for fewer than 3 vertices or a degenerate ring.
std::optional<Point3> normal(const TopologyStore& s, WireHandle w);
// Enclosed area of a closed wire, never negative; +0.0 for an open wire.
double area(const TopologyStore& s, WireHandle w);
Point3 center_of_mass(const TopologyStore& s, WireHandle w);

// Geometry along the walk: every edge is taken in its walked direction.
// The coordinates of each edge's walked start and end, in edge order.
std::vector<std::pair<Point3, Point3>> segments(const TopologyStore& s, WireHandle w);
double length(const TopologyStore& s, WireHandle w);
// Unsigned corner angles in degrees, one per joint of the walk: n for a closed
// wire of n edges, n - 1 for an open one.
std::vector<double> interior_angles(const TopologyStore& s, WireHandle w);
std::vector<double> exterior_angles(const TopologyStore& s, WireHandle w);
bool is_planar(const TopologyStore& s, WireHandle w);
std::optional<VertexHandle> start_vertex(const TopologyStore& s, WireHandle w);
std::optional<VertexHandle> end_vertex(const TopologyStore& s, WireHandle w);
// A new vertex at fraction u (clamped to [0, 1]) of the wire's length.
VertexHandle vertex_by_parameter(TopologyStore& s, WireHandle w, double u);

}  // namespace vf::Wire

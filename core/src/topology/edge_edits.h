// New vertices and edges derived from an edge; the edge itself, its vertices
// and whatever uses it stay as they are. P(t) = start + t * (end - start).
// Every function reads the edge (refusing a stale handle) before it appends.
#pragma once

#include <utility>

#include "topology/store.h"

namespace vf::Edge {

// A new edge from the end vertex to the start vertex, outside edge sharing:
// every call appends one more, and the sharing map keeps naming `e`.
EdgeHandle reverse(TopologyStore& s, EdgeHandle e);
// One new vertex at P(t) (t not clamped) and the shared edges start-to-it and
// it-to-end, in that order.
std::pair<EdgeHandle, EdgeHandle> split_at(TopologyStore& s, EdgeHandle e, double t);
// One new vertex at P(t), t not clamped; no edge.
VertexHandle bisect(TopologyStore& s, EdgeHandle e, double t);
// One new vertex at P(t) with t clamped to [0, 1].
VertexHandle vertex_by_parameter(TopologyStore& s, EdgeHandle e, double t);
// One new vertex `distance` along the edge, clamped to its ends; the start
// point for a zero-length edge.
VertexHandle vertex_by_distance(TopologyStore& s, EdgeHandle e, double distance);

// The functions below append two new vertices and the edge from the first to
// the second.
// From P(clamp(t1)) to P(clamp(t2)), not reordered.
EdgeHandle trim(TopologyStore& s, EdgeHandle e, double t1, double t2);
// Longer by |distance| at the end (distance > 0) or at the start (< 0), or by
// |distance| at both ends; a zero-length edge gives a zero-length copy.
EdgeHandle extend(TopologyStore& s, EdgeHandle e, double distance, bool both_sides);
// From the start point along the unit direction by `new_length` (signed).
EdgeHandle set_length(TopologyStore& s, EdgeHandle e, double new_length);
// set_length with 1: a zero-length edge stays zero-length.
EdgeHandle normalize(TopologyStore& s, EdgeHandle e);

}  // namespace vf::Edge

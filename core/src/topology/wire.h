#pragma once

#include <vector>

#include "store.h"

namespace vf::Wire {

// Writers.
// Refuses fewer than two vertices. A wire through exactly two vertices is one
// edge and is recorded open whatever `closed` says: a closed one-edge wire would
// lose its second vertex in every walk.
WireHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices, bool closed);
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
// True when the wire has at least two edges and, walked through its orientation
// flags, each edge leaves from the vertex the previous one reached (the last edge
// reaching the first edge's entry again when the wire is closed).
bool is_manifold(const TopologyStore& s, WireHandle w);

}  // namespace vf::Wire

// Articulation points and bridges by Tarjan's depth-first search, kept on an
// explicit stack so that any depth (a path of millions of vertices) runs in a
// small thread stack. Each vertex's row is walked in order and a child's
// result is taken into its parent when the child finishes, exactly as the
// recursive search does, so marks and the bridge order are the recursive ones.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "graph/adjacency.h"

namespace vf::graph {

// Positions of the articulation points, ascending.
std::vector<std::uint32_t> cut_vertices(const Adjacency& a);

// Bridges as (smaller position, larger position), in the order the search
// finishes their child end. Only one row entry of the parent is taken for the
// tree edge itself: a second edge to the parent is a way back, so two parallel
// edges are never bridges.
std::vector<std::pair<std::uint32_t, std::uint32_t>> bridges(const Adjacency& a);

}  // namespace vf::graph

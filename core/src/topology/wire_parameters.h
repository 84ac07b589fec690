// Positions on a wire as numbers: a vertex at a distance along the walk, the
// fraction of the length at which a point lies, and the comparison of two
// wires by their corner angles. Every edge is taken in its walked direction,
// so a reversed wire counts from its own start.
#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Wire {

// A new vertex `distance` along the walk (clamped to the wire), made by
// vertex_by_parameter. A wire shorter than 1e-10 answers its existing start
// vertex; a wire without edges a new vertex at the origin.
VertexHandle vertex_by_distance(TopologyStore& s, WireHandle w, double distance);

// The fraction of the wire's length at which `v` lies, in [0, 1]: an edge's
// walked start within `tolerance` gives its running length (so the start of
// a closed wire gives 0, never 1), then the walked end gives 1, else the
// nearest point of the wire decides (the first edge wins a tie). 0 for a wire
// shorter than 1e-10; NaN when the vertex has no finite distance to the wire.
double parameter_at_vertex(const TopologyStore& s, WireHandle w, VertexHandle v, double tolerance);

// True when some rotation of b's interior angles matches a's within
// `ang_tolerance` degrees at every corner. Lists of different length, empty
// lists, a NaN angle or a negative or NaN tolerance never match.
bool is_similar(const TopologyStore& s, WireHandle a, WireHandle b, double ang_tolerance);

// The matching of is_similar on plain angle lists: |a[i] - b[(k + i) mod n]| <=
// tolerance for all i, for some shift k. Costs O(n log n) plus O(n) per
// candidate shift, the candidates being the positions of b that match the
// rarest angle of a.
bool rotation_matches(const std::vector<double>& a, const std::vector<double>& b, double tolerance);

}  // namespace vf::Wire

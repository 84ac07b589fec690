// New wires over the edges of an existing one: the wire closed by one more
// edge, and one wire per edge. The source wire is never changed.
#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Wire {

// The wire with an edge from its walked end back to its walked start (an
// existing edge between the two is reused; a wire that already returns to its
// start gets a zero-length loop edge). The edges keep their orientation flags,
// so the new wire walks as the old one did and is closed. A closed wire, or
// one without edges, is returned itself.
WireHandle close(TopologyStore& s, WireHandle w);

// One open one-edge wire per edge, in edge order, each walked as the source
// walks it; none for a wire without edges.
std::vector<WireHandle> split(TopologyStore& s, WireHandle w);

}  // namespace vf::Wire

// Whether a cell's mesh, welded by position, is a closed surface: the test an
// exported mesh must pass, asked of a result before it is given.
#pragma once

#include "topology/store.h"
#include "utilities/flat_hash.h"

namespace vf::Boolean {

// Each shell's faces triangulated as a mesh of the cell triangulates them,
// wound as written (the faces of `reversed` the other way round), corners
// welded by exact position: every edge is walked once each way, no triangle
// has two corners at one place, no ring runs out to a corner and straight
// back, and no two faces span the same places (back to back). An edge may be
// walked more often (as often each way) only where one of its ends is a
// place two vertex records share: the solid touches itself there, and the
// fans round each record meet only at that place. A crack (two records at
// one place that should have been one) leaves the shell open by records,
// which the caller tests.
bool welded_mesh_closes(const TopologyStore& s, CellHandle c, const FlatHashSet<FaceHandle>& reversed);

}  // namespace vf::Boolean

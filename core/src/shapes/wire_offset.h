// Wires derived from an existing wire: a 2D offset in the XY plane and a
// projection onto a face's plane. Both make fresh vertices and close the new
// wire exactly when the source wire is closed.
#pragma once

#include "topology/store.h"

namespace vf::Wire {

// Moves every vertex `offset` to the left of the walk (inwards for a
// counter-clockwise outline), mitring inner corners up to
// |miter_threshold * offset|. A wire of fewer than two vertices is returned
// itself. Zero-length and vertical edges borrow a neighbour's normal and a
// full fold-back takes the plain edge offset, so no coordinate becomes NaN
// unless an input already is.
WireHandle by_offset(TopologyStore& s, WireHandle w, double offset, double miter_threshold);

// Moves every vertex along `direction` onto the plane of the face (through its
// centre of mass). A direction shorter than 1e-5 means the face normal. A
// non-finite direction, one parallel to the plane, or a wire of fewer than two
// vertices is refused before any record is made.
WireHandle project(TopologyStore& s, WireHandle w, FaceHandle f, Point3 direction);

}  // namespace vf::Wire

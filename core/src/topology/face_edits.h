// Records derived from a face's geometry: a vertex at its centre or at surface
// parameters, an edge along its normal, and new faces scaled to an area,
// offset inwards to an area, or projected onto another face's plane. The
// source face is never changed; every refusal comes before any record is made.
#pragma once

#include <optional>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf::Face {

// A new vertex at the centre of mass (which may lie outside a concave face).
VertexHandle internal_vertex(TopologyStore& s, FaceHandle f);
// A new vertex in the plane through the centre of mass, on the face's own
// rectangle: the extent of its vertices along the in-plane axes U =
// unit(R x N) and V = N x U (N the normal, (0, 0, 1) without one; R = X unless
// |N.x| >= 0.9, then Y). (0, 0) is the rectangle's low corner, (1, 1) its high
// corner; parameters are not clamped.
VertexHandle vertex_by_parameters(TopologyStore& s, FaceHandle f, double u, double v);
// An edge from the centre of mass along the unit normal, `length` long (against
// the normal when negative); none, and nothing made, without a normal.
std::optional<EdgeHandle> normal_edge(TopologyStore& s, FaceHandle f, double length);

// Every distinct vertex moved to C + (V - C) * sqrt(target / area) about the
// centre of mass C, the outer wire and the holes rebuilt as closed wires
// through the moved vertices. A face with area below 1e-10 is returned itself.
// Refused when the scale is not finite (a negative, infinite or NaN target) or
// a hole has fewer than two vertices.
FaceHandle scale_to_area(TopologyStore& s, FaceHandle f, double target_area);

// The outer wire offset inwards in the face's own plane, along its walk, by the
// distance that gives `target_area`: a bisection over [0, half the face's
// smaller extent along the plane's axes] stopping when the area is within
// `tolerance` or the bracket is narrower than tolerance / 10 (at most 50
// steps). Offsets past the point where the outline turns inside out count as
// too deep. The search runs on copied coordinates; only the result is
// recorded (a face without holes). None, with nothing made, when the face's
// area does not exceed the target, the target is below `tolerance`, the face
// has no normal, or the best offset misses the target by `tolerance` or more.
std::optional<FaceHandle> by_offset_area(TopologyStore& s, FaceHandle f, double target_area, double tolerance);

// The face's wires (outer, then holes) projected along `direction` onto the
// plane of `target` (through its centre of mass; normal (0, 0, 1) without one):
// new vertices, wires with their source's closed flag, and a new face. A
// direction shorter than 1e-5 means the target's normal. Refused when the
// direction or the target's plane is not finite, when the direction is
// parallel to the plane (|d . n| below 1e-10), when a wire has fewer than two
// vertices, or when a projected coordinate is not finite.
FaceHandle project(TopologyStore& s, FaceHandle f, FaceHandle target, Point3 direction);

}  // namespace vf::Face

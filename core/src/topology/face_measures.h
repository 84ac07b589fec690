// Measures and tests of one face (or two) beyond its area, normal and centre:
// the perimeter, angles, plane, and the planar, convex, manifold, coplanar and
// facing tests. All read the store only.
#pragma once

#include <optional>
#include <vector>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf::Face {

// Sum of the wires' lengths, outer wire first; every edge counts as walked.
double perimeter(const TopologyStore& s, FaceHandle f);
// 4 pi A / P^2 (pi / 4 for a square); 0 when the perimeter is below 1e-10.
double compactness(const TopologyStore& s, FaceHandle f);

// Degrees between the two unit normals, in [0, 180]; none unless both faces have one.
std::optional<double> angle(const TopologyStore& s, FaceHandle a, FaceHandle b);
// Degrees from +Y towards +X of the normal's XY part, in [0, 360); none without a normal.
std::optional<double> compass_angle(const TopologyStore& s, FaceHandle f);

// a x + b y + c z + d = 0 through the centre of mass, (a, b, c) the unit normal.
struct PlaneEquation {
    double a, b, c, d;
};
std::optional<PlaneEquation> plane_equation(const TopologyStore& s, FaceHandle f);

// The outer wire's vertices within 1e-10 of the plane of its first three
// (true for fewer than four, or when those three are collinear); holes are not read.
bool is_planar(const TopologyStore& s, FaceHandle f);
// No hole, and no corner of the outer wire's walk turning against the normal by
// more than 1e-10; true for fewer than three edges or without a normal.
bool is_convex(const TopologyStore& s, FaceHandle f);
// Every distinct edge of the face used by exactly two faces.
bool is_manifold(const TopologyStore& s, FaceHandle f);
// Both normals parallel within `tolerance` (|n1 x n2|^2 <= tolerance^2, opposite
// ones included) and the centres' offset along a's normal below `tolerance`.
bool is_coplanar(const TopologyStore& s, FaceHandle a, FaceHandle b, double tolerance);
// The normal points into the open half-space towards p (seen from the centre).
bool facing_toward(const TopologyStore& s, FaceHandle f, Point3 p);

// The outer wire's corner angles in degrees along its walk, signed by the face
// normal ((0, 0, 1) without one): a left turn gives less than 180, a reflex
// corner more (an L outline reads five 90s and one 270). A closed wire of n
// edges gives n corners, the first where the last edge meets the first; an
// open one the n - 1 joints between its edges.
std::vector<double> interior_angles(const TopologyStore& s, FaceHandle f);
// 180 minus each interior angle, in the same order (negative at a reflex corner).
std::vector<double> exterior_angles(const TopologyStore& s, FaceHandle f);

}  // namespace vf::Face

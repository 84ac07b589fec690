// Solids built from a few numbers or from a base face. Every face is a closed
// wire over new or base vertices (edges shared through the edge-sharing map)
// wound outward; constructors from a base face put its flipped copy into the
// solid and leave the base itself as it was. Sizes are used as given; counts
// below a shape's minimum are raised to it; a solid of more than
// shape::kMaxFaces faces is refused before any record is made.
#pragma once

#include <cstdint>
#include <string_view>

#include "topology/store.h"

namespace vf::Shell {

// Axis-aligned box from its minimum corner: six faces (bottom, top, y-min,
// y-max, x-min, x-max), closed.
ShellHandle box_shell(TopologyStore& s, const Point3& origin, double width, double length, double height);

}  // namespace vf::Shell

namespace vf::Cell {

CellHandle box_cell(TopologyStore& s, const Point3& origin, double width, double length, double height);

// Extrudes the base along its normal times `height` (along +z when it has no
// normal): flipped base, top, then one quad per base edge. Each hole is
// extruded as its own ring and the top gets the same holes.
CellHandle prism(TopologyStore& s, FaceHandle base, double height);
// Apex `height` above the base's centre of mass (always along +z): flipped
// base, then one triangle per base edge (holes become cavities up to the apex).
CellHandle pyramid_roof(TopologyStore& s, FaceHandle base, double height);
// Ridge along the longer side of the base's XY box, `height` above the base's
// mean z. Each base vertex leans on its nearer ridge end: an edge between two
// vertices on the same end gets a gable triangle, one between different ends a
// slope quad up to both ends. Bases of fewer than 4 vertices get a pyramid roof.
CellHandle gable_roof(TopologyStore& s, FaceHandle base, double height);
// Mono-pitch roof: the first half of each ring rises by `height` along +z, the
// rest stays at the base. Bases of fewer than 3 vertices get a prism.
CellHandle shed_roof(TopologyStore& s, FaceHandle base, double height);
// The roof named by `roof_type` (compared as given, so lower-case it first):
// "flat" a prism, "hip" or "hipped" a pyramid roof, "shed" a shed roof, every
// other text a gable roof.
CellHandle roof(TopologyStore& s, FaceHandle base, double height, std::string_view roof_type);

// Circle base of max(segments, 3) sides (the base face stays in the store
// outside the solid), extruded along its normal.
CellHandle cylinder(TopologyStore& s, const Point3& centre, std::uint64_t segments, double radius, double height);
// Circle base of max(segments, 3) sides and a pyramid roof over it.
CellHandle cone(TopologyStore& s, const Point3& centre, std::uint64_t segments, double radius, double height);

// UV sphere with poles on the z axis through the centre: u = max(u, 4)
// segments round, v = max(v, 2) from pole to pole; u * v faces.
CellHandle sphere(TopologyStore& s, const Point3& centre, double radius, std::uint64_t u, std::uint64_t v);
// Torus about `direction` through the centre: u = max(u, 4) rings of
// v = max(v, 4) vertices. A zero or non-finite direction is refused.
CellHandle torus(TopologyStore& s, const Point3& centre, double major_radius, double minor_radius,
                 std::uint64_t u, std::uint64_t v, const Point3& direction);

}  // namespace vf::Cell

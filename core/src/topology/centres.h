// Centres of an entity of any kind, as points (the caller decides whether to
// record them as vertices).
#pragma once

#include "topology/store.h"

namespace vf::Centres {

// By kind: a vertex's position; an edge's midpoint; the plain mean of the
// vertices of a wire, a face or a cluster; the area-weighted mean of the face
// centres of a shell, or of a cell's outer shell; the volume-weighted mean of
// the cells' outer-shell centres of a cell complex. The origin when there is
// nothing to weigh (no vertices, no area or no volume above 1e-10).
Point3 center_of_mass(const TopologyStore& s, AnyHandle h);

// The plain mean of Navigate::vertices (an edge's ends counted twice when they
// are one vertex); the origin without vertices.
Point3 centroid(const TopologyStore& s, AnyHandle h);

}  // namespace vf::Centres

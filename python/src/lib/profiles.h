// Shared by the profile constructors of Wire and Face: the method lists they
// add to their classes and the origin point both read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "binding/method.h"
#include "shapes/wire_profiles.h"
#include "topology/store.h"

namespace vf::py {

std::vector<MethodDef> wire_profile_methods();
std::vector<MethodDef> face_profile_methods();

// The origin vertex's coordinates, or (0, 0, 0) without one; the vertex itself
// never becomes part of a profile.
Point3 origin_point(const TopologyStore& s, const std::optional<VertexHandle>& origin);

// Centred on the origin when `placement` is exactly "center", else standing on
// it with the lower-left corner (the wire rectangle reads its text otherwise).
Placement placement_of(const std::string& placement);

}  // namespace vf::py

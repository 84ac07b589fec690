// Shared by the profile constructors of Wire and Face: the method lists they
// add to their classes and the origin point both read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "binding/method.h"
#include "topology/store.h"

namespace vf::py {

std::vector<MethodDef> wire_profile_methods();
std::vector<MethodDef> face_profile_methods();

// The origin vertex's coordinates, or (0, 0, 0) without one; the vertex itself
// never becomes part of a profile.
Point3 origin_point(const TopologyStore& s, const std::optional<VertexHandle>& origin);

// The lower-left corner of a square of `size` placed at `o`: centred on it when
// `placement` is exactly "center", else `o` itself.
Point3 square_corner(Point3 o, double size, const std::string& placement);

}  // namespace vf::py

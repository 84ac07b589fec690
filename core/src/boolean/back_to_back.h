// Faces that walk the same corners in opposite directions lie back to back:
// a sheet of no thickness that the rounding of a cut can leave (two slivers
// where two cells' faces almost meet). It encloses nothing and bounds no
// solid, and a later operation cannot read it, so both faces go.
#pragma once

#include <cstdint>
#include <vector>

namespace vf::Boolean {

// The places of the rings to keep, in order: all but those whose corners
// another ring walks the other way round (each such pair goes once).
std::vector<std::uint32_t> without_back_to_back(const std::vector<std::vector<std::uint32_t>>& rings);

}  // namespace vf::Boolean

// Degrees per radian and radians per degree, as the angle conversions use them.
#pragma once

namespace vf {

inline constexpr double kDegrees = 57.29577951308232;
inline constexpr double kRadians = 0.017453292519943295;

}  // namespace vf

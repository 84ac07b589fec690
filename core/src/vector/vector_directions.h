// Directions in the frame x East, y North, z Up, with angles in degrees:
// compass names, compass angle, azimuth and altitude, and the rotation that
// turns one direction into another.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "geometry/matrix_util.h"
#include "vector/vector_math.h"

namespace vf::VectorMath {

inline constexpr Point3 kEast{1.0, 0.0, 0.0};
inline constexpr Point3 kNorth{0.0, 1.0, 0.0};
inline constexpr Point3 kUp{0.0, 0.0, 1.0};
inline constexpr Point3 kDown{0.0, 0.0, -1.0};
inline constexpr Point3 kSouth{0.0, -1.0, 0.0};
inline constexpr Point3 kWest{-1.0, 0.0, 0.0};
// The diagonals are not normalised.
inline constexpr Point3 kNorthEast{1.0, 1.0, 0.0};
inline constexpr Point3 kNorthWest{-1.0, 1.0, 0.0};
inline constexpr Point3 kSouthEast{1.0, -1.0, 0.0};
inline constexpr Point3 kSouthWest{-1.0, -1.0, 0.0};

// "Origin", "Up", "Down", the eight horizontal names clockwise from "North",
// then those eight with "Up_" and with "Down_" before them.
const std::array<const char*, 27>& compass_names() noexcept;

// The name of a list of exactly three numbers (nothing for any other length):
// "Origin" when every component is within the tolerance, else the name of the
// unit direction whose components within the tolerance count as zero; the
// empty string when all three do (a tolerance of at least 1/sqrt(3), or a NaN).
std::optional<std::string> compass_direction(Numbers v, double tolerance);

// Clockwise from North: North 0, East 90, South 180, West 270; 0.0 for a
// vertical or (near) zero vector.
double compass_angle(Point3 v) noexcept;
// The compass angle and the altitude above the horizontal plane (-90 to 90);
// both 0.0 for a (near) zero vector.
std::pair<double, double> azimuth_altitude(Point3 v) noexcept;
// The unit vector of that azimuth and altitude.
Point3 by_azimuth_altitude(double azimuth, double altitude) noexcept;

// The rotation (Rodrigues' formula) that turns the direction of `a` into that
// of `b`; the identity when either is zero or they are parallel. Opposite
// directions get the half turn about the axis perpendicular to `a` that is
// closest to Up (to North when `a` is near vertical), so a horizontal direction
// is turned about the vertical and nothing is mirrored.
Matrix4 alignment_matrix(Point3 a, Point3 b) noexcept;

}  // namespace vf::VectorMath

// Convex planar polygons of a Boolean operation and their relation to a plane:
// the side a polygon lies on, and its cut in two.
//
// The operation works on copied coordinates: every input face becomes one or
// more convex polygons (`ClipPolygon`) carrying the plane of the face they came
// from. A signed distance within the band |d| <= 1e-10 counts for neither side.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "utilities/small_vector.h"
#include "utilities/vec3.h"

namespace vf {

// Side of a polygon relative to a plane.
enum class PlaneSide : std::uint8_t {
    Front = 0,
    Back = 1,
    Spanning = 2,
    Coplanar = 3,  // every corner in the band, or no corners
};

inline constexpr std::uint32_t kNoPolygon = 0xffffffffu;

// A polygon's corners: faces and most of their pieces have few, kept inline
// so that making and copying polygons allocates nothing.
using PointList = SmallVector<Point3, 6>;

// A planar polygon by its corners, with the plane of its source face.
struct ClipPolygon {
    PointList points;
    Point3 plane_point;   // a point of the source face's plane (its centre of mass)
    Point3 plane_normal;  // the source face's unit normal
    std::uint32_t source = 0;  // position of the source face in its input list
    // Position in the list the polygons of the faces were made in, while the
    // polygon is uncut; kNoPolygon for a piece.
    std::uint32_t original = kNoPolygon;
};

namespace Bsp {

inline constexpr double kBand = 1e-10;

// Signed distance of p from the plane: (p - plane_point) . plane_normal.
inline double distance(Point3 p, Point3 plane_point, Point3 plane_normal) noexcept {
    return vec::dot(vec::sub(p, plane_point), plane_normal);
}

// The side of the corners relative to the plane.
PlaneSide classify(std::span<const Point3> points, Point3 plane_point, Point3 plane_normal);

// Cuts a polygon by a plane: corners within the band go to both sides, and an
// edge from one side to the other adds its crossing point to both. A side with
// fewer than 3 corners is returned empty.
std::pair<PointList, PointList> split_points(std::span<const Point3> points, Point3 plane_point, Point3 plane_normal);

}  // namespace Bsp

namespace Boolean {

// Corners closer than this (in the operation's frame) are welded into one.
inline constexpr double kWeldDistance = 1e-9;

// Corners that all lie within the weld distance of one line (repeats
// aside): a sliver without area, whose edges would only double the edges
// of its neighbours, and whose plane divides nothing.
bool is_flat(std::span<const Point3> ring);

}  // namespace Boolean
}  // namespace vf

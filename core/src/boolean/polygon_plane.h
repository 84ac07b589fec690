// Convex planar polygons of a Boolean operation and their relation to a plane:
// the side a polygon lies on, and its cut in two.
//
// The operation works on copied coordinates: every input face becomes one or
// more convex polygons (`ClipPolygon`) carrying the plane of the face they came
// from. A signed distance within the band |d| <= 1e-10 counts for neither side.
#pragma once

#include <cmath>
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

// How far a polygon's corners may stand off the plane of the face it was cut
// from: an earlier welding, and the rounding of stored coordinates (`grain`,
// LocalFrame::grain).
inline double corner_allowance(double grain) { return kWeldDistance + 4.0 * grain; }

// Twice a convex polygon's area over its longest extent: how wide it is
// across.
double width_of(std::span<const Point3> points);

// Whether two polygons lie in one plane although some of their corners are
// further off each other's plane than the band. A thin polygon's plane is
// known only to `off` (corner_allowance) over its width: where its corners
// lie within `off` of the other's plane, and the planes lean by no more than
// that, it lies in the other's plane, and so does every polygon there. The
// partition trees and the clipping decide by this one test, so that a piece
// of a face meets, at the node of a thin polygon, the polygons of its own
// plane that the tree holds.
// The planes of polygons this far from parallel separate too much for any
// rounding to tilt one into the other.
inline constexpr double kLoose = 1e-3;
// in_one_plane for planes within kLoose of parallel (`cosine` between their normals).
bool one_plane_when_parallel(const ClipPolygon& a, const ClipPolygon& b, double cosine, double off);
// Inline, as most pairs it is asked about are far from parallel.
inline bool in_one_plane(const ClipPolygon& a, const ClipPolygon& b, double off) {
    const double cosine = std::fabs(vec::dot(a.plane_normal, b.plane_normal));
    if (!(cosine > 1.0 - kLoose * kLoose)) return false;
    return one_plane_when_parallel(a, b, cosine, off);
}

}  // namespace Boolean
}  // namespace vf

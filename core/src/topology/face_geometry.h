// What the measures of a large face read, copied out of the store once and
// kept with the face: its rings, area, centre, bounds and normal, and, once
// asked for, its perimeter and its rings filed for point tests. Small faces
// are read afresh every time (copying them costs about what a lookup does).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "geometry/ring_index.h"
#include "topology/face.h"
#include "topology/views.h"

namespace vf {

namespace Face {

// How far a point may lie off a face's plane and still be in the face: 1e-10
// near the origin, more where the coordinates' own rounding reaches further.
struct PlaneTolerance {
    double magnitude = 0.0;  // of the face's coordinates
    double leverage = 1.0;   // of the outer ring on the normal
    double at(Point3 p) const;
};
PlaneTolerance plane_tolerance(const Rings& r);

}  // namespace Face

class FaceGeometry {
public:
    // Read under the caller's view.
    FaceGeometry(Below<TopologyKind::Face> v, FaceHandle f, std::uint64_t epoch);

    Face::Rings rings;
    double area = 0.0;
    Point3 centre;
    BoundingBox bounds{};
    std::optional<Point3> normal;  // the face's normal when this was read
    std::uint64_t epoch = 0;       // TopologyStore::geometry_epoch when this was read

    // Sum of the wires' walked lengths, read on first use.
    double perimeter(const TopologyStore& s) const;
    // In the plane (through the centre, along the normal; within 1e-10, or the
    // coordinates' rounding far out), inside the outer ring and in no hole, each ring by the even-odd rule in the
    // plane's frame; false without a normal. The first few tests scan the
    // rings; after that they are filed by rows once and the rows are used.
    bool contains(Point3 p) const;

private:
    FaceHandle face_;
    Ring::PlaneFrame frame_{};
    Face::PlaneTolerance plane_{};
    mutable std::once_flag perimeter_once_;
    mutable double perimeter_ = 0.0;
    mutable std::atomic<std::uint32_t> point_tests_{0};
    mutable std::once_flag index_once_;
    mutable Ring::RingIndex index_;
    mutable std::atomic<bool> indexed_{false};
};

namespace Face {

// Faces whose wires have at least this many edges in all keep their geometry.
inline constexpr std::size_t kCachedCorners = 32;

// The face's geometry, read and kept in its record on first use; read again
// once cell complex assembly has rewired edges since. Null for a face with
// fewer than kCachedCorners edges.
std::shared_ptr<const FaceGeometry> large_geometry(Below<TopologyKind::Face> v, FaceHandle f);
std::shared_ptr<const FaceGeometry> large_geometry(const TopologyStore& s, FaceHandle f);

// Sum of the wires' walked lengths, from -0.0.
double wires_length(const TopologyStore& s, const std::vector<WireHandle>& wires);

// The point test of Face::contains_point on rings already read: in the plane
// within plane_tolerance, inside the first ring and in none of the others.
bool rings_contain(const Ring::PlaneFrame& frame, const Rings& r, Point3 normal, Point3 p);

}  // namespace Face
}  // namespace vf

// What the measures of a large face read, copied out of the store once and
// kept with the face: its rings, area, perimeter, centre, bounds, normal, and
// its rings filed for point tests. Small faces are read afresh every time
// (copying them costs about what a cache lookup does).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "topology/face.h"
#include "utilities/ring_index.h"

namespace vf {

struct FaceGeometry {
    Face::Rings rings;
    double area = 0.0;
    double perimeter = 0.0;
    Point3 centre;
    BoundingBox bounds{};
    std::optional<Point3> normal;  // the face's normal when this was read
    Ring::PlaneFrame frame{};      // through the centre, when there is a normal
    Ring::RingIndex index;         // the rings in that frame
    std::uint64_t epoch = 0;       // TopologyStore::geometry_epoch when this was read
};

namespace Face {

// Faces whose wires have at least this many edges in all keep their geometry.
inline constexpr std::size_t kCachedCorners = 32;

// The face's geometry, read and kept in its record on first use; read again
// once cell complex assembly has rewired edges since. Null for a face with
// fewer than kCachedCorners edges.
std::shared_ptr<const FaceGeometry> large_geometry(const TopologyStore& s, FaceHandle f);

// Sum of the wires' walked lengths, from -0.0.
double wires_length(const TopologyStore& s, const std::vector<WireHandle>& wires);

}  // namespace Face
}  // namespace vf

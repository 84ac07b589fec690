// Triangulation of one polygon given by copied coordinates: ear clipping that
// keeps the order in which ears are cut, and the bridging of holes into the
// outer ring. Works on coordinates only; the face-level entry is triangulate.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "utilities/point3.h"

namespace vf::polygon {

using Corner = std::array<std::uint32_t, 3>;

// Cuts the closed ring `points` (one entry per corner, repeats allowed) into
// triangles of ring positions, wound along `normal`.
//
// Ears are taken in this order: the scan runs over the remaining ring from its
// first position; a position is an ear when its corner is convex
// (cross(b - a, c - b) . normal > 0) and no other remaining corner lies in the
// closed triangle (tested by orthogonal projection onto the triangle's plane);
// after each ear the scan starts again at the first position. The last three
// corners form the last triangle. Only when a whole scan finds no ear:
//  1. a straight or zero-length corner is cut as a degenerate triangle;
//  2. else a convex corner whose closed triangle holds no corner other than
//     copies of its own three points is cut (repeated points, bridged holes);
//  3. else the ring crosses itself and the triangles found so far are returned.
// A ring of n corners that never reaches step 3 gives n - 2 triangles.
std::vector<Corner> ear_clip(const std::vector<Point3>& points, const Point3& normal);

class EarClipper;

// ear_clip with room kept from ring to ring: a caller that cuts many rings
// (every face of a cell) allocates for the largest only.
class EarClipping {
public:
    EarClipping();
    ~EarClipping();
    EarClipping(EarClipping&&) noexcept;
    EarClipping& operator=(EarClipping&&) noexcept;
    // The triangles of ear_clip(points, normal), valid until the next call.
    const std::vector<Corner>& clip(const std::vector<Point3>& points, const Point3& normal);

private:
    std::unique_ptr<EarClipper> clipper_;
};

// Joins the holes to the outer ring by bridges, giving one ring of indices
// into `points` (a bridge's two ends appear twice). The outer ring runs
// counter-clockwise about `normal`; holes may run either way. A hole that no
// ray from its rightmost point reaches the outer ring from is left out.
std::vector<std::uint32_t> bridge_holes(const std::vector<Point3>& points, const std::vector<std::uint32_t>& outer,
                                        const std::vector<std::vector<std::uint32_t>>& holes, const Point3& normal);

}  // namespace vf::polygon

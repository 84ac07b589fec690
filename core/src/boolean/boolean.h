// Union, intersection and difference of two cells.
//
// Cells whose bounding boxes do not meet are answered at once; two
// axis-aligned boxes whose exact result is again one box are answered from
// their bounds; everything else is cut with partition trees: each cell's faces
// are sent through the other cell's tree on the worker pool, the pieces on the
// kept side are gathered in input-face order and welded into a new cell.
// Outcomes are values, never exceptions (a stale handle aside).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf {

// Any code other than Union and Intersection acts as Difference.
enum class BooleanOperation : std::uint8_t {
    Union = 0,
    Intersection = 1,
    Difference = 2,
};

struct BooleanResult {
    std::optional<AnyHandle> result;  // a cell on success
    std::string message;              // empty on success
    bool success = false;

    static BooleanResult ok(CellHandle c) { return BooleanResult{AnyHandle(c), {}, true}; }
    static BooleanResult fail(std::string message) { return BooleanResult{std::nullopt, std::move(message), false}; }
    // The clipping left no face.
    static BooleanResult err() { return fail("Boolean operation resulted in empty geometry"); }
};

namespace Boolean {

BooleanResult perform_operation(TopologyStore& s, CellHandle a, CellHandle b, BooleanOperation op);

// Six faces whose unit normals are the six axis directions (each within 1e-10).
bool is_axis_aligned_box(const TopologyStore& s, CellHandle c);

// The result of two axis-aligned boxes given by their bounds, when it is
// itself one box (or a failure); nothing when the pair needs the clipping.
std::optional<BooleanResult> boolean_axis_aligned_boxes(TopologyStore& s, Point3 amin, Point3 amax, Point3 bmin,
                                                        Point3 bmax, BooleanOperation op);

}  // namespace Boolean
}  // namespace vf

// Measures added beside the kernel's own: a wire's bounding box and a shell's
// surface area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "topology/face.h"
#include "topology/shell.h"
#include "topology/wire.h"

using namespace vf;

namespace {

// Checks a wire's bounding box and a shell's area on small shapes built from the fixture's store,
// including the values for empty input.
struct MeasureTest : ::testing::Test {
    TopologyStore s;
    VertexHandle v(double x, double y, double z = 0) { return s.add_vertex(x, y, z); }
};

TEST_F(MeasureTest, WireBoundingBoxSkipsNaNAndEmptyIsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WireHandle w = Wire::by_vertices(s, {v(1, 5, -2), v(nan, -1, 0), v(3, 2, 4)}, false);
    // Only the NaN coordinate is skipped: that vertex's y of -1 still sets the lower bound.
    EXPECT_EQ(Wire::bounding_box(s, w), (BoundingBox{1, -1, -2, 3, 5, 4}));
    EXPECT_EQ(Wire::bounding_box(s, Wire::by_edges(s, {})), (BoundingBox{0, 0, 0, 0, 0, 0}));
}

TEST_F(MeasureTest, ShellAreaCountsEveryListedFace) {
    FaceHandle square = s.add_face(Wire::by_vertices(s, {v(0, 0), v(2, 0), v(2, 2), v(0, 2)}, true), {});
    FaceHandle line = s.add_face(Wire::by_vertices(s, {v(5, 5), v(6, 6)}, true), {});
    // The square counts twice and the two-vertex face adds nothing: 4 + 0 + 4.
    EXPECT_EQ(Shell::area(s, Shell::by_faces(s, {square, line, square})), 8.0);
    double empty = Shell::area(s, Shell::by_faces(s, {}));
    EXPECT_EQ(empty, 0.0);
    // The empty sum is -0.0, which the == above cannot tell from +0.0.
    EXPECT_TRUE(std::signbit(empty));
}

}  // namespace

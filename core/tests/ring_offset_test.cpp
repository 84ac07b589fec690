// Offsetting a closed ring within its plane.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ring_geometry.h"
#include "geometry/ring_offset.h"

using namespace vf;

namespace {

const std::vector<Point3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(RingOffset, SquareMovesInwardsAlongEachNormal) {
    EXPECT_EQ(Ring::offset_in_plane(kSquare, {0, 0, 1}, 0.25, 2.0),
              (std::vector<Point3>{{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}}));
    // Seen from below the same walk runs clockwise: left is outwards.
    const auto out = Ring::offset_in_plane(kSquare, {0, 0, -1}, 0.25, 2.0);
    EXPECT_EQ(Ring::signed_area(out, {0, 0, 1}), 2.25);
}

TEST(RingOffset, StaysInATiltedPlane) {
    const Point3 n{0, -0.6, 0.8};  // the plane through the origin holding x and (0, 0.8, 0.6)
    std::vector<Point3> ring;
    for (const Point3& p : kSquare) ring.push_back({p.x, 0.8 * p.y, 0.6 * p.y});
    const auto out = Ring::offset_in_plane(ring, n, 0.1, 2.0);
    for (const Point3& p : out) EXPECT_NEAR(vec::dot(p, n), 0.0, 1e-15);
    EXPECT_NEAR(Ring::signed_area(out, n), 0.8 * 0.8, 1e-15);
}

TEST(RingOffset, RepeatedPointsAndSharpCorners) {
    // A repeated corner (a zero-length edge) borrows its neighbour's normal.
    std::vector<Point3> ring = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const Point3& p : Ring::offset_in_plane(ring, {0, 0, 1}, 0.1, 2.0)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_GE(p.x, 0.1 - 1e-15);
    }
    // A 10-degree spike: its tip moves only the plain distance along the bisector.
    const double t = 10.0 * 3.141592653589793 / 180.0;
    std::vector<Point3> spike = {{0, 0, 0}, {10, 0, 0}, {10 - 10 * std::cos(t), 10 * std::sin(t), 0}};
    const auto moved = Ring::offset_in_plane(spike, {0, 0, 1}, 0.1, 2.0);
    EXPECT_NEAR(vec::distance(moved[1], spike[1]), 0.1, 1e-12);
    // A ring without extent comes back as it is.
    std::vector<Point3> dot = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(Ring::offset_in_plane(dot, {0, 0, 1}, 0.5, 2.0), dot);
}

}  // namespace

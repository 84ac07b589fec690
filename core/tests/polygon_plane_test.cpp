// Polygons against a plane: sides with their band, and cuts.
#include <gtest/gtest.h>

#include "boolean/polygon_plane.h"

namespace vf {
namespace {

// The plane most cases use, given by a point and a unit normal; a point's signed distance from it
// is simply its z.
const Point3 kOrigin{0, 0, 0};
const Point3 kUp{0, 0, 1};
using Points = std::vector<Point3>;

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct SideCase {
    const char* name;
    std::vector<Point3> points;
    PlaneSide side;
};

class PlaneSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(PlaneSides, AgainstThePlaneZ0) {
    EXPECT_EQ(Bsp::classify(GetParam().points, kOrigin, kUp), GetParam().side);
}

// Corners within the band count for neither side. The touching triangle has two corners at 0 and
// one at 1, hence Front; the list without points has none on either side, hence Coplanar. A
// distance of 1e-10 is still inside the band and 2e-10 is outside.
INSTANTIATE_TEST_SUITE_P(
    Band, PlaneSides,
    ::testing::Values(SideCase{"touching_along_an_edge_is_front", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, PlaneSide::Front},
                      SideCase{"below", {{0, 0, -1}, {1, 0, -2}, {1, 1, -1}}, PlaneSide::Back},
                      SideCase{"within_the_band", {{0, 0, 1e-10}, {1, 0, -1e-10}, {1, 1, 0}}, PlaneSide::Coplanar},
                      SideCase{"just_past_the_band", {{0, 0, 2e-10}, {1, 0, -2e-10}, {1, 1, 0}}, PlaneSide::Spanning},
                      SideCase{"no_points", {}, PlaneSide::Coplanar}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitPoints, SquareCutThroughTwoEdgesAndTriangleThroughAVertex) {
    // The plane x = 0.5 crosses the bottom and top sides at (0.5, 0) and (0.5, 2), and both points
    // go to both pieces. Each piece keeps the square's winding; the front one begins with a
    // crossing because the square's first corner lies behind.
    auto [front, back] = Bsp::split_points(Points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0.5, 0, 0}, {1, 0, 0});
    EXPECT_EQ(front, (PointList{{0.5, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0.5, 2, 0}}));
    EXPECT_EQ(back, (PointList{{0, 0, 0}, {0.5, 0, 0}, {0.5, 2, 0}, {0, 2, 0}}));

    // The corner on the plane goes to both triangles.
    auto [f2, b2] = Bsp::split_points(Points{{0, 0, 0}, {2, -1, 0}, {2, 1, 0}}, {0, 0, 0}, {0, 1, 0});
    // The side from (2, -1) to (2, 1) crosses y = 0 at (2, 0), which closes both triangles.
    EXPECT_EQ(f2, (PointList{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    EXPECT_EQ(b2, (PointList{{0, 0, 0}, {2, -1, 0}, {2, 0, 0}}));

    // A side left with fewer than three corners makes no piece.
    auto [f3, b3] = Bsp::split_points(Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, kOrigin, kUp);
    // Two corners lie on the plane and the third above it, so the front keeps the whole triangle
    // while the back would have only the two shared corners.
    EXPECT_EQ(f3.size(), 3u);
    EXPECT_TRUE(b3.empty());
}

}  // namespace
}  // namespace vf

// Face perimeter, compactness, angles, plane equation and the planar, convex,
// manifold, coplanar and facing tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "builders.h"
#include "topology/face_measures.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct FaceMeasuresTest : ::testing::Test {
    TopologyStore s;
};

const std::vector<Point3> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// An L: a stem of width 1 along x = 0 and an arm of thickness 1 along the top.
const std::vector<Point3> kL = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 0}, {3, 3, 0}, {0, 3, 0}};

TEST_F(FaceMeasuresTest, UnitSquare) {
    FaceHandle f = polygon(s, kUnitSquare);
    EXPECT_EQ(Face::perimeter(s, f), 4.0);
    EXPECT_EQ(Face::compactness(s, f), 12.566370614359172 / 16.0);
    const auto plane = Face::plane_equation(s, f);
    ASSERT_TRUE(plane);
    EXPECT_EQ((std::array{plane->a, plane->b, plane->c, plane->d}), (std::array{0.0, 0.0, 1.0, 0.0}));
    EXPECT_TRUE(Face::is_planar(s, f));
    EXPECT_TRUE(Face::is_convex(s, f));
    EXPECT_FALSE(Face::is_manifold(s, f));  // its edges belong to it alone
    EXPECT_EQ(Face::interior_angles(s, f), (std::vector<double>{90, 90, 90, 90}));
    EXPECT_EQ(Face::exterior_angles(s, f), (std::vector<double>{90, 90, 90, 90}));
}

TEST_F(FaceMeasuresTest, PerimeterCountsTheHoles) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}});
    EXPECT_DOUBLE_EQ(Face::perimeter(s, f), 16.0 + 2.0 + std::sqrt(2.0));
    EXPECT_FALSE(Face::is_convex(s, f));  // a hole makes any face concave
}

TEST_F(FaceMeasuresTest, FaceWithoutNormal) {
    // Two vertices: one edge, no normal, nothing divides by zero.
    FaceHandle two = s.add_face(Wire::by_vertices(s, vertices_at(s, {{0, 0, 0}, {1, 0, 0}}), true), {});
    FaceHandle square = polygon(s, kUnitSquare);
    EXPECT_EQ(Face::compactness(s, two), 0.0);
    EXPECT_FALSE(Face::angle(s, two, square));
    EXPECT_FALSE(Face::compass_angle(s, two));
    EXPECT_FALSE(Face::plane_equation(s, two));
    EXPECT_TRUE(Face::is_convex(s, two));
    EXPECT_FALSE(Face::is_coplanar(s, two, square, 1.0));
    EXPECT_FALSE(Face::facing_toward(s, two, {0, 0, 1}));
    EXPECT_TRUE(Face::interior_angles(s, two).empty());
    // Collinear: three edges, still no normal, convex by definition.
    FaceHandle line = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_TRUE(Face::is_convex(s, line));
    EXPECT_EQ(Face::compactness(s, line), 0.0);  // area 0, perimeter 4
}

TEST_F(FaceMeasuresTest, SignedCornersOfAnL) {
    FaceHandle f = polygon(s, kL);
    EXPECT_EQ(Face::interior_angles(s, f), (std::vector<double>{90, 90, 270, 90, 90, 90}));
    EXPECT_EQ(Face::exterior_angles(s, f), (std::vector<double>{90, 90, -90, 90, 90, 90}));
    EXPECT_FALSE(Face::is_convex(s, f));
    // Walked the other way round the normal flips with the walk: the same corners.
    FaceHandle back = Face::flip(s, f);
    std::vector<double> flipped = Face::interior_angles(s, back);
    std::sort(flipped.begin(), flipped.end());
    EXPECT_EQ(flipped, (std::vector<double>{90, 90, 90, 90, 90, 270}));
}

TEST_F(FaceMeasuresTest, BoxFacesWalkingSharedEdgesBackwards) {
    // Every face of a closed box walks some edges against their stored direction.
    CellHandle c = box(s, {0, 0, 0});
    for (FaceHandle f : Cell::faces(s, c)) {
        EXPECT_TRUE(Face::is_convex(s, f));
        EXPECT_TRUE(Face::is_manifold(s, f));
        EXPECT_EQ(Face::interior_angles(s, f), (std::vector<double>{90, 90, 90, 90}));
    }
}

TEST_F(FaceMeasuresTest, OpenOuterWireGivesJointsOnly) {
    FaceHandle f = s.add_face(Wire::by_vertices(s, vertices_at(s, kL), false), {});
    EXPECT_EQ(Face::interior_angles(s, f).size(), 4u);  // five edges, four joints
}

struct CompassCase {
    Point3 a, b, c;  // a counter-clockwise triangle seen from its normal
    double degrees;
};

class FaceCompassAngle : public FaceMeasuresTest, public ::testing::WithParamInterface<CompassCase> {};

TEST_P(FaceCompassAngle, FromPlusYTowardsPlusX) {
    FaceHandle f = polygon(s, {GetParam().a, GetParam().b, GetParam().c});
    EXPECT_DOUBLE_EQ(*Face::compass_angle(s, f), GetParam().degrees);
}

INSTANTIATE_TEST_SUITE_P(Normals, FaceCompassAngle,
                         ::testing::Values(CompassCase{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0},     // +Y
                                           CompassCase{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90.0},    // +X
                                           CompassCase{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 180.0},   // -Y
                                           CompassCase{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 270.0},   // -X
                                           CompassCase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0}));  // +Z

TEST_F(FaceMeasuresTest, AngleCoplanarAndFacing) {
    FaceHandle up = polygon(s, kUnitSquare);
    FaceHandle down = Face::flip(s, up);
    EXPECT_EQ(*Face::angle(s, up, down), 180.0);
    EXPECT_EQ(*Face::angle(s, up, up), 0.0);
    EXPECT_TRUE(Face::is_coplanar(s, up, down, 1e-4));  // opposite normals pass
    EXPECT_TRUE(Face::facing_toward(s, up, {0.5, 0.5, 1}));
    EXPECT_FALSE(Face::facing_toward(s, down, {0.5, 0.5, 1}));
    EXPECT_FALSE(Face::facing_toward(s, up, {0.5, 0.5, 0}));  // the centre itself
    EXPECT_FALSE(Face::facing_toward(s, up, {7, -3, 0}));     // in the plane

    FaceHandle raised = polygon(s, {{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0, 1, 0.5}});
    EXPECT_FALSE(Face::is_coplanar(s, up, raised, 1e-4));
    EXPECT_TRUE(Face::is_coplanar(s, up, raised, 0.6));
    FaceHandle wall = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    EXPECT_DOUBLE_EQ(*Face::angle(s, up, wall), 90.0);
    EXPECT_FALSE(Face::is_coplanar(s, up, wall, 0.5));
    EXPECT_TRUE(Face::is_coplanar(s, up, wall, 1.01));  // |n1 x n2| = 1, centres 0.5 apart in z
}

TEST_F(FaceMeasuresTest, PlanarityReadsTheOuterWireOnly) {
    FaceHandle bent = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.1}, {0, 1, 0}});
    EXPECT_FALSE(Face::is_planar(s, bent));
    FaceHandle hole_off_plane = polygon(s, kUnitSquare, {{{0.2, 0.2, 0}, {0.4, 0.2, 1}, {0.4, 0.4, 0}, {0.2, 0.4, 0}}});
    EXPECT_TRUE(Face::is_planar(s, hole_off_plane));
    // The first three collinear: nothing to measure against.
    EXPECT_TRUE(Face::is_planar(s, polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 5}})));
}

TEST_F(FaceMeasuresTest, ManifoldNeedsExactlyTwoFacesPerEdge) {
    FaceHandle f = polygon(s, kUnitSquare);
    s.add_face(Face::outer_wire(s, f), {});
    EXPECT_TRUE(Face::is_manifold(s, f));
    s.add_face(Face::outer_wire(s, f), {});
    EXPECT_FALSE(Face::is_manifold(s, f));
}

TEST_F(FaceMeasuresTest, NaNCoordinatesGiveNaNOrFalseNeverAnAngle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}});
    FaceHandle square = polygon(s, kUnitSquare);
    EXPECT_TRUE(std::isnan(*Face::angle(s, f, square)));  // not a clamped 180
    EXPECT_TRUE(std::isnan(Face::perimeter(s, f)));
    EXPECT_FALSE(Face::is_coplanar(s, f, square, 1.0));
    EXPECT_FALSE(Face::facing_toward(s, f, {0, 0, 1}));
}

// Far from the origin a straight corner turns by the rounding of its moved
// coordinates, far more than 1e-10 at 1e8; the face still reads as convex,
// while a real reflex corner still does not. Its measures match the origin's.
class FarFaceMeasures : public FaceMeasuresTest, public ::testing::WithParamInterface<double> {
protected:
    FaceHandle far_face(const std::vector<std::pair<double, double>>& xy) {
        std::vector<Point3> points;
        for (auto [x, y] : xy) points.push_back(tilted(x, y));
        return polygon(s, moved(points, far_offset(GetParam())));
    }
};

TEST_P(FarFaceMeasures, AsAtTheOrigin) {
    const std::vector<std::pair<double, double>> straight = {{0, 0}, {0.3, 0}, {0.6, 0}, {0.6, 0.7}, {0, 0.7}};
    const std::vector<std::pair<double, double>> l = {{0, 0},       {0.6, 0},   {0.6, 0.25},
                                                      {0.25, 0.25}, {0.25, 0.9}, {0, 0.9}};
    EXPECT_TRUE(Face::is_convex(s, far_face(straight)));
    EXPECT_FALSE(Face::is_convex(s, far_face(l)));
    EXPECT_TRUE(Face::is_planar(s, far_face(l)));
    const double allowed = 8 * GetParam() * 0x1p-52;
    EXPECT_NEAR(Face::area(s, far_face(l)), 0.3125, allowed + 1e-15);
    EXPECT_NEAR(Face::compactness(s, far_face(l)), 12.566370614359172 * 0.3125 / (3.0 * 3.0), allowed + 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarFaceMeasures, ::testing::Values(0.0, 1e4, 1e6, 1e8));

TEST_F(FaceMeasuresTest, StaleFaceIsRefused) {
    FaceHandle f = polygon(s, kUnitSquare);
    s.clear();
    EXPECT_THROW(Face::perimeter(s, f), StaleHandleError);
    EXPECT_THROW(Face::interior_angles(s, f), StaleHandleError);
    EXPECT_THROW(Face::is_convex(s, f), StaleHandleError);
}

}  // namespace

// New records derived from a face: vertices at its centre or at surface
// parameters, an edge along its normal, and faces scaled, offset or projected.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builders.h"
#include "topology/edge.h"
#include "topology/face_edits.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The corners run counter-clockwise seen from +Z, so a face over them has the normal (0, 0, 1).
// The tests also compare this list exactly with outlines read back, so its start corner and
// direction matter.
const std::vector<Point3> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

struct FaceEditsTest : ::testing::Test {
    TopologyStore s;
    // A closed ring over two vertices encloses nothing and gives no normal, which is how the tests
    // reach the branches for a face without one.
    FaceHandle two_vertex_face() {
        return s.add_face(Wire::by_vertices(s, vertices_at(s, {{0, 0, 0}, {1, 0, 0}}), true), {});
    }
    // The unit square with a hole that has no vertices: it cannot be rebuilt.
    FaceHandle square_with_empty_hole() {
        WireHandle outer = Wire::by_vertices(s, vertices_at(s, kUnitSquare), true);
        return s.add_face(outer, {Wire::by_edges(s, {})});
    }
    // Holes are left out, and the points come in walk order, so comparing two outlines also
    // compares start corner and direction.
    std::vector<Point3> outline(FaceHandle f) { return Vertex::points(s, Wire::vertices(s, Face::outer_wire(s, f))); }
};

// The tolerance is absolute and applies to each coordinate alone; a NaN on either side fails the
// check.
void expect_near(Point3 got, Point3 want, double eps = 1e-12) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST_F(FaceEditsTest, InternalVertexIsTheCentreOfMass) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 0}, {3, 3, 0}, {0, 3, 0}});
    // No tolerance here: the new vertex must hold the very doubles that center_of_mass returns,
    // even for this L with its reflex corner at (1, 2).
    EXPECT_EQ(Vertex::point(s, Face::internal_vertex(s, f)), Face::center_of_mass(s, f));
}

// The four parameter corners land on the face's own corners, whatever the
// face's proportions and orientation, and (0.5, 0.5) on its centre.
struct ParameterCase {
    const char* name;
    std::vector<Point3> corners;
    Point3 at_origin;  // where (0, 0) lands
};

// WithParamInterface adds the parameter to the existing fixture, so every case starts with an
// empty store and has the same helpers.
class VertexByParameters : public FaceEditsTest, public ::testing::WithParamInterface<ParameterCase> {};

TEST_P(VertexByParameters, CornersAndCentre) {
    const ParameterCase& c = GetParam();
    FaceHandle f = polygon(s, c.corners);
    expect_near(Vertex::point(s, Face::vertex_by_parameters(s, f, 0, 0)), c.at_origin);
    expect_near(Vertex::point(s, Face::vertex_by_parameters(s, f, 0.5, 0.5)), Face::center_of_mass(s, f));
    // This asks only that each parameter corner meets some corner of the face, not which one; the
    // direction is pinned by at_origin alone.
    for (double u : {0.0, 1.0})
        for (double v : {0.0, 1.0}) {
            const Point3 p = Vertex::point(s, Face::vertex_by_parameters(s, f, u, v));
            bool on_a_corner = false;
            for (const Point3& q : c.corners) on_a_corner = on_a_corner || vec::distance(p, q) < 1e-12;
            EXPECT_TRUE(on_a_corner) << u << ", " << v;
        }
}

// Tilted is the 2 by 1 rectangle turned 30 degrees about the x axis: its short side (0.866, 0.5)
// still has length 1. The last argument turns each name into the test's suffix, so names must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Faces, VertexByParameters,
    ::testing::Values(ParameterCase{"UnitSquare", kUnitSquare, {0, 1, 0}},
                      // Axis-aligned extents would put (0, 0) at (0.5, 1.5), outside this face.
                      ParameterCase{"TwoByOne", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 1, 0}},
                      ParameterCase{"Wall", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 0, 1}},
                      ParameterCase{"Tilted",
                                    {{0, 0, 0}, {2, 0, 0}, {2, 0.8660254037844386, 0.5}, {0, 0.8660254037844386, 0.5}},
                                    {0, 0.8660254037844386, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaceEditsTest, VertexByParametersIsNotClampedAndNeedsNoNormal) {
    FaceHandle f = polygon(s, kUnitSquare);
    // On this square u runs from (0, 1) towards -y and v towards +x, so (2, -1) gives x = 0 - 1 =
    // -1 and y = 1 - 2 = -1.
    expect_near(Vertex::point(s, Face::vertex_by_parameters(s, f, 2, -1)), {-1, -1, 0});
    // Without a normal the frame is that of (0, 0, 1).
    FaceHandle line = two_vertex_face();
    expect_near(Vertex::point(s, Face::vertex_by_parameters(s, line, 0.5, 0.5)), {0.5, 0, 0});
}

TEST_F(FaceEditsTest, NormalEdge) {
    FaceHandle f = polygon(s, kUnitSquare);
    EdgeHandle up = *Face::normal_edge(s, f, 2.0);
    // The edge starts at the centre and ends at centre + length * unit normal, so a negative
    // length points to the other side of the face.
    EXPECT_EQ(Edge::end_points(s, up), std::make_pair(Point3{0.5, 0.5, 0}, Point3{0.5, 0.5, 2}));
    EdgeHandle down = *Face::normal_edge(s, f, -1.0);
    EXPECT_EQ(Edge::end_point(s, down), (Point3{0.5, 0.5, -1}));
    FaceHandle line = two_vertex_face();
    const auto before = s.stats();
    EXPECT_FALSE(Face::normal_edge(s, line, 1.0));
    // Equal counts show that the missing normal is noticed before a start vertex is added at the
    // centre.
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FaceEditsTest, ScaleToAreaAboutTheCentre) {
    FaceHandle f = polygon(s, kUnitSquare);
    FaceHandle g = Face::scale_to_area(s, f, 4.0);
    EXPECT_EQ(Face::area(s, g), 4.0);
    // Going from area 1 to 4 scales lengths by sqrt(4 / 1) = 2 about (0.5, 0.5), which moves 0 to
    // -0.5 and 1 to 1.5.
    EXPECT_EQ(Face::bounding_box(s, g), (BoundingBox{-0.5, -0.5, 0, 1.5, 1.5, 0}));
    EXPECT_EQ(outline(f), kUnitSquare);  // the source is unchanged

    FaceHandle holed = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}});
    // The area counts the hole: 16 - 4 = 12, so a target of 3 halves every length, and the hole
    // must shrink about the same centre as the outer ring.
    FaceHandle h = Face::scale_to_area(s, holed, 3.0);
    EXPECT_NEAR(Face::area(s, h), 3.0, 1e-12);
    ASSERT_EQ(Face::internal_boundaries(s, h).size(), 1u);
    expect_near(Face::center_of_mass(s, h), Face::center_of_mass(s, holed));

    // The outline runs to (1, 1, 1) and back along the same line, so it has no area and no factor
    // can bring it to 5.
    FaceHandle flat = polygon(s, {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}});
    EXPECT_TRUE(Face::area(s, flat) < 1e-10);
    const auto before = s.stats();
    EXPECT_EQ(Face::scale_to_area(s, flat, 5.0), flat);  // nothing to scale: the face itself
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FaceEditsTest, ScaleToAreaRefusalsMakeNothing) {
    FaceHandle f = polygon(s, kUnitSquare);
    FaceHandle bad_hole = square_with_empty_hole();
    const auto before = s.stats();
    for (double target : {-1.0, kInf, kNaN}) EXPECT_THROW(Face::scale_to_area(s, f, target), KernelError) << target;
    // The outer ring alone could be scaled, so the hole must be checked before any copied vertex
    // is appended, or the counts below would differ.
    EXPECT_THROW(Face::scale_to_area(s, bad_hole, 2.0), KernelError);
    EXPECT_EQ(s.stats(), before);
    // Zero collapses the face onto its centre: allowed.
    EXPECT_EQ(Face::area(s, Face::scale_to_area(s, f, 0.0)), 0.0);
}

struct OffsetCase {
    const char* name;
    std::vector<Point3> outline;
    double target;
};

class OffsetArea : public FaceEditsTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(OffsetArea, ReachesTheTargetInTheFacesPlaneWithOneFace) {
    const OffsetCase& c = GetParam();
    // Flipping reverses both walk and normal, so this catches an offset that would go outwards for
    // one of the two directions.
    for (bool flipped : {false, true}) {
        FaceHandle f = polygon(s, c.outline);
        if (flipped) f = Face::flip(s, f);
        // Index 3 of the stats is the face count. It is read after polygon and flip have added
        // theirs, so the check below allows one new face and none left over from trial depths.
        const std::size_t faces_before = s.stats()[3];
        const std::optional<FaceHandle> g = Face::by_offset_area(s, f, c.target, 0.01);
        ASSERT_TRUE(g) << flipped;
        EXPECT_EQ(s.stats()[3], faces_before + 1);
        EXPECT_LT(std::fabs(Face::area(s, *g) - c.target), 0.01);
        EXPECT_TRUE(Face::internal_boundaries(s, *g).empty());
        // Inside the source, and in its plane.
        const std::vector<Point3> moved = outline(*g);
        const Point3 n = *Face::normal(s, f), c0 = Face::center_of_mass(s, f);
        for (const Point3& p : moved) {
            // The dot product with the unit normal is the point's signed distance from the
            // source's plane.
            EXPECT_NEAR(vec::dot(vec::sub(p, c0), n), 0.0, 1e-12);
            EXPECT_TRUE(Face::contains_point(s, f, p));
        }
    }
}

// UnitSquareFirstStep needs a depth of 0.25, leaving side 0.5. The diamond has side 1.414, so it
// vanishes at depth 0.707, while half its axis extent is 1; a target of 0.02 needs a depth of
// about 0.636.
INSTANTIATE_TEST_SUITE_P(
    Outlines, OffsetArea,
    ::testing::Values(OffsetCase{"UnitSquareFirstStep", kUnitSquare, 0.25},
                      OffsetCase{"UnitSquareHalf", kUnitSquare, 0.5},
                      OffsetCase{"Wall", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 0.25},
                      // Half its axis extent is deeper than this outline can go.
                      OffsetCase{"Diamond", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, 0.02},
                      OffsetCase{"LShape", {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 0}, {3, 3, 0}, {0, 3, 0}}, 2.0},
                      OffsetCase{"Triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaceEditsTest, OffsetAreaFirstStepIsExact) {
    FaceHandle f = polygon(s, kUnitSquare);
    FaceHandle g = *Face::by_offset_area(s, f, 0.25, 0.01);
    // An inset of 0.25 leaves a square of side 0.5, and all these numbers are exact in binary. A
    // depth that merely met the 0.01 tolerance would give a slightly different box.
    EXPECT_EQ(Face::bounding_box(s, g), (BoundingBox{0.25, 0.25, 0, 0.75, 0.75, 0}));
}

TEST_F(FaceEditsTest, OffsetAreaNoneMakesNothing) {
    FaceHandle f = polygon(s, kUnitSquare);
    FaceHandle nan = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}, {0, 1, 0}});
    FaceHandle line = two_vertex_face();
    const auto before = s.stats();
    EXPECT_FALSE(Face::by_offset_area(s, f, 2.0, 0.01));    // larger than the face
    EXPECT_FALSE(Face::by_offset_area(s, f, 0.005, 0.01));  // below the tolerance
    EXPECT_FALSE(Face::by_offset_area(s, f, kNaN, 0.01));
    EXPECT_FALSE(Face::by_offset_area(s, f, 0.5, kNaN));
    EXPECT_FALSE(Face::by_offset_area(s, f, 0.5, 0.0));  // cannot be met that closely
    EXPECT_FALSE(Face::by_offset_area(s, nan, 0.5, 0.01));
    // Here -1 is neither larger than the line's area of 0 nor below the tolerance of -2, so the
    // comparisons behind the first two cases do not rule it out; the answer must still be none.
    EXPECT_FALSE(Face::by_offset_area(s, line, -1.0, -2.0));
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FaceEditsTest, ProjectOntoAnotherPlane) {
    FaceHandle high = polygon(s, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, {{{0.2, 0.2, 5}, {0.4, 0.2, 5}, {0.4, 0.4, 5}}});
    FaceHandle ground = polygon(s, {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}});
    // A zero direction means straight along the target's normal, so only z changes, from 5 to 0.
    FaceHandle straight = Face::project(s, high, ground, {0, 0, 0});
    EXPECT_EQ(outline(straight), kUnitSquare);
    ASSERT_EQ(Face::internal_boundaries(s, straight).size(), 1u);
    EXPECT_EQ(Face::bounding_box(s, straight), (BoundingBox{0, 0, 0, 1, 1, 0}));

    FaceHandle slanted = Face::project(s, high, ground, {1, 0, 1});
    const std::vector<Point3> from = outline(high), to = outline(slanted);
    // Reaching z = 0 from z = 5 along (1, 0, 1) takes a step of -5, hence (-5, 0, -5): the
    // direction stands for a whole line, and points may move backwards along it.
    for (std::size_t i = 0; i < from.size(); ++i) expect_near(vec::sub(to[i], from[i]), {-5, 0, -5});
    EXPECT_EQ(outline(high)[0], (Point3{0, 0, 5}));  // the source is unchanged

    // A target without a normal is taken as the plane z = its centre's z.
    FaceHandle line = two_vertex_face();
    EXPECT_EQ(Face::bounding_box(s, Face::project(s, high, line, {0, 0, 0})), (BoundingBox{0, 0, 0, 1, 1, 0}));
}

TEST_F(FaceEditsTest, ProjectRefusalsMakeNothing) {
    FaceHandle high = polygon(s, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}});
    FaceHandle ground = polygon(s, kUnitSquare);
    FaceHandle bad_hole = square_with_empty_hole();
    // These coordinates are themselves finite, just under the largest double of about 1.8e308, so
    // the refusal has to come from checking the projection and not the input.
    FaceHandle far = polygon(s, {{0, 0, -1.7e308}, {1, 0, -1.7e308}, {1, 1, -1.7e308}});
    FaceHandle nan_face = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}});
    const auto before = s.stats();
    EXPECT_THROW(Face::project(s, high, ground, {1, 0, 0}), KernelError);     // parallel to the plane
    EXPECT_THROW(Face::project(s, high, ground, {kNaN, 0, 1}), KernelError);  // not finite
    EXPECT_THROW(Face::project(s, bad_hole, ground, {0, 0, 1}), KernelError);
    EXPECT_THROW(Face::project(s, far, ground, {1, 0, 1}), KernelError);  // lands beyond the doubles
    // Unlike a target that merely has no normal, which falls back to a level plane, NaN
    // coordinates leave no height to project to.
    EXPECT_THROW(Face::project(s, ground, nan_face, {0, 0, 1}), KernelError);  // onto no plane
    EXPECT_EQ(s.stats(), before);
    // Clearing comes last because it changes the counts compared above. The direction is a valid
    // one, so only the outdated handles can cause this refusal.
    s.clear();
    EXPECT_THROW(Face::project(s, high, ground, {0, 0, 1}), StaleHandleError);
}

}  // namespace

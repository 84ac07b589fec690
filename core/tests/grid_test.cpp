// Grid frames on faces, grid lines by fractions and by distances, grid points,
// and the size limit.
#include <gtest/gtest.h>

#include <limits>

#include "builders.h"
#include "shape_test_util.h"
#include "shapes/grid.h"
#include "shapes/shape_build.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

using Segment = std::pair<Point3, Point3>;

// Reads an edge cluster back as start and end positions in member order. Both the order of the
// lines and their direction therefore count in later comparisons.
std::vector<Segment> segments(const TopologyStore& s, ClusterHandle c) {
    std::vector<Segment> out;
    for (const AnyHandle& m : Cluster::members(s, c)) {
        EXPECT_EQ(m.kind, TopologyKind::Edge);
        const EdgeHandle e = m.as<TopologyKind::Edge>();
        out.emplace_back(Vertex::point(s, Edge::start_vertex(s, e)), Vertex::point(s, Edge::end_vertex(s, e)));
    }
    return out;
}

// Every member is taken to be a vertex, so this suits only the clusters made by
// vertices_by_distances.
std::vector<Point3> cluster_points(const TopologyStore& s, ClusterHandle c) {
    std::vector<Point3> out;
    for (const AnyHandle& m : Cluster::members(s, c)) out.push_back(Vertex::point(s, m.as<TopologyKind::Vertex>()));
    return out;
}

void expect_segments(const std::vector<Segment>& got, const std::vector<Segment>& want) {
    // The fatal check leaves this helper before the loop could index past the shorter list; the
    // calling test itself carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Starts are compared with starts and ends with ends, so a reversed line fails. The 1e-12
        // allowance applies to each coordinate separately.
        for (auto [g, w] : {std::pair{got[i].first, want[i].first}, std::pair{got[i].second, want[i].second}}) {
            EXPECT_NEAR(g.x, w.x, 1e-12) << i;
            EXPECT_NEAR(g.y, w.y, 1e-12) << i;
            EXPECT_NEAR(g.z, w.z, 1e-12) << i;
        }
    }
}

struct GridTest : ::testing::Test {
    TopologyStore s;
    FaceHandle square() { return polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }
};

TEST_F(GridTest, BasisOfTheUnitSquare) {
    // The ring runs counterclockwise seen from +z. The first side gives u = x, and normal cross u,
    // z cross x, gives v = y.
    const GridUtil::FaceBasis b = GridUtil::compute_face_basis(s, square());
    EXPECT_EQ(b.origin, (Point3{0, 0, 0}));
    EXPECT_EQ(b.u, (Point3{1, 0, 0}));
    EXPECT_EQ(b.v, (Point3{0, 1, 0}));
}

// The plane comes from the face's normal: a first vertex on the first side, a
// repeated first vertex, or a reflex first corner still give the face's frame.
TEST_F(GridTest, BasisFollowsTheFaceNotItsFirstThreeVertices) {
    // Each ring defeats a plane taken from its first three vertices: in the first they are
    // collinear, in the second the first side has no length, and in the third the corner at (1, 0,
    // 0) turns clockwise, which would flip the normal and v.
    const std::vector<std::vector<Point3>> rings{
        {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}},
    };
    for (const auto& ring : rings) {
        const GridUtil::FaceBasis b = GridUtil::compute_face_basis(s, polygon(s, ring));
        EXPECT_EQ(b.u, (Point3{1, 0, 0}));
        EXPECT_EQ(b.v, (Point3{0, 1, 0}));
    }
}

TEST_F(GridTest, BasisOfAClockwiseTiltedFace) {
    // In the plane x = 2, wound so that its normal is -x.
    const FaceHandle f = polygon(s, {{2, 0, 0}, {2, 0, 3}, {2, 4, 3}, {2, 4, 0}});
    const GridUtil::FaceBasis b = GridUtil::compute_face_basis(s, f);
    EXPECT_EQ(b.origin, (Point3{2, 0, 0}));
    EXPECT_EQ(b.u, (Point3{0, 0, 1}));
    EXPECT_EQ(b.v, (Point3{0, 1, 0}));  // (-x) cross z
}

// Lines by fractions of the face's bounding rectangle in its own frame,
// never clipped to the face.
struct FractionCase {
    // Becomes part of the test's name through the lambda at the end of the instantiation, so it
    // must be unique and hold only characters GoogleTest accepts in names.
    const char* name;
    std::vector<Point3> ring;
    // Fractions in u place lines that run along v, and fractions in v place lines that run along
    // u.
    std::vector<double> u, v;
    // Expected lines in output order: those for u first, then those for v.
    std::vector<Segment> lines;
};

// Joins the store and helpers of GridTest with the parameter interface, since GridTest is not
// itself a parameterized fixture.
struct LinesByFractions : GridTest, ::testing::WithParamInterface<FractionCase> {};

TEST_P(LinesByFractions, SpanTheBoundingRectangle) {
    const FractionCase& c = GetParam();
    expect_segments(segments(s, GridUtil::edges_by_parameters(s, polygon(s, c.ring), c.u, c.v)), c.lines);
}

const std::vector<Point3> kUnitSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

INSTANTIATE_TEST_SUITE_P(
    GridTest, LinesByFractions,
    ::testing::Values(
        FractionCase{"UAndV",
                     kUnitSquare,
                     {0, 0.5, 1},
                     {0.5},
                     {{{0, 0, 0}, {0, 1, 0}}, {{0.5, 0, 0}, {0.5, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0.5, 0}, {1, 0.5, 0}}}},
        // The line at 0.75 of an L's extent crosses its notch.
        FractionCase{"NotClippedToTheFace",
                     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}},
                     {0.75},
                     {},
                     {{{1.5, 0, 0}, {1.5, 2, 0}}}},
        FractionCase{"NegativeFractionOutside", kUnitSquare, {-0.5}, {}, {{{-0.5, 0, 0}, {-0.5, 1, 0}}}},
        FractionCase{"FirstVertexOnTheFirstSide",
                     {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                     {0.5},
                     {0.5},
                     {{{0.5, 0, 0}, {0.5, 1, 0}}, {{0, 0.5, 0}, {1, 0.5, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, EachLineIsTwoNewVerticesAndAnEdge) {
    const FaceHandle f = square();
    // Counted after the face is made, so the difference holds only what the grid adds.
    const test::Counts before = s.stats();
    GridUtil::edges_by_parameters(s, f, {0, 1}, {0, 0.5, 1});
    // Two u lines and three v lines make 5 edges with 10 vertices in one cluster. Lines that start
    // at the same corner, such as both lines at fraction 0, do not share a vertex.
    EXPECT_EQ(test::delta(before, s.stats()), (test::Counts{10, 5, 0, 0, 0, 0, 0, 1}));
}

TEST_F(GridTest, WithoutAFaceTheUnitSquareIsMade) {
    const ClusterHandle c = GridUtil::edges_by_parameters(s, std::nullopt, {0.25}, {});
    // Four vertices and four edges belong to the square, with its wire and face; the single line
    // adds two vertices, an edge and the cluster.
    EXPECT_EQ(s.stats(), (test::Counts{6, 5, 1, 1, 0, 0, 0, 1}));
    expect_segments(segments(s, c), {{{0.25, 0, 0}, {0.25, 1, 0}}});
}

TEST_F(GridTest, LinesByDistancesRunFromTheFirstToTheLastDistance) {
    const FaceHandle f = square();
    // The distances are used in the order given, not sorted. The v line runs from u = 2 to u = 1,
    // the first and last entries, and not from 0 to 2. With a single v distance, each u line
    // starts and ends at 0.5 and has no length, but is still made.
    expect_segments(segments(s, GridUtil::edges_by_distances(s, f, std::nullopt, std::nullopt, {2, 0, 1}, {0.5})),
                    {{{2, 0.5, 0}, {2, 0.5, 0}},
                     {{0, 0.5, 0}, {0, 0.5, 0}},
                     {{1, 0.5, 0}, {1, 0.5, 0}},
                     {{2, 0.5, 0}, {1, 0.5, 0}}});
    // No distances along one axis: the other axis's lines span -10 to 10.
    expect_segments(segments(s, GridUtil::edges_by_distances(s, f, std::nullopt, std::nullopt, {0, 1}, {})),
                    {{{0, -10, 0}, {0, 10, 0}}, {{1, -10, 0}, {1, 10, 0}}});
}

TEST_F(GridTest, LinesByDistancesFromTheirOwnOrigins) {
    const FaceHandle f = square();
    const VertexHandle ou = s.add_vertex(0, 0, 5), ov = s.add_vertex(3, 0, 0);
    // Each family of lines is measured wholly from its own origin: the u line keeps z = 5 from ou,
    // while the v line starts from x = 3 and so lies at x = 3 + 1 = 4.
    expect_segments(segments(s, GridUtil::edges_by_distances(s, f, ou, ov, {1}, {2})),
                    {{{1, 2, 5}, {1, 2, 5}}, {{4, 2, 0}, {4, 2, 0}}});
}

TEST_F(GridTest, PointsByDistancesUMajor) {
    const FaceHandle f = square();
    const VertexHandle o = s.add_vertex(10, 0, 0);
    const std::vector<Point3> p = cluster_points(s, GridUtil::vertices_by_distances(s, f, o, {0, 1}, {-1, 0, 1}));
    // The v distance changes fastest: all three points at u = 0 come before those at u = 1.
    EXPECT_EQ(p, (std::vector<Point3>{{10, -1, 0}, {10, 0, 0}, {10, 1, 0}, {11, -1, 0}, {11, 0, 0}, {11, 1, 0}}));
    // An empty list on one axis leaves no pairs, so the cluster is empty even though the other
    // axis has two distances.
    EXPECT_TRUE(cluster_points(s, GridUtil::vertices_by_distances(s, f, std::nullopt, {}, {1, 2})).empty());
}

TEST_F(GridTest, FewerThanThreeVerticesGiveNoLinesAndTheDefaultFrame) {
    const VertexHandle a = s.add_vertex(5, 5, 5), b = s.add_vertex(6, 5, 5);
    // An open wire through two vertices encloses no area, so the face has no normal to build a
    // frame from.
    const FaceHandle f = s.add_face(Wire::by_vertices(s, {a, b}, false), {});
    EXPECT_TRUE(segments(s, GridUtil::edges_by_parameters(s, f, {0.5}, {0.5})).empty());
    const GridUtil::FaceBasis basis = GridUtil::compute_face_basis(s, f);
    // The default origin is the world origin, not the face's first vertex at (5, 5, 5).
    EXPECT_EQ(basis.origin, (Point3{}));
    EXPECT_EQ(basis.u, (Point3{1, 0, 0}));
    EXPECT_EQ(basis.v, (Point3{0, 1, 0}));
}

// Too many lines or points are refused before anything is made, the unit square included.
TEST_F(GridTest, OversizedGridsAreRefusedBeforeAnyRecord) {
    // Each line needs two vertices, so kMaxCount / 2 + 1 lines need more than kMaxCount of them.
    const std::vector<double> many(shape::kMaxCount / 2 + 1, 0.0);
    // Used on both axes, this asks for 4000 * 4000 = 16,000,000 points, so the product has to be
    // checked and not just the length of each list.
    const std::vector<double> thousands(4000, 0.0);
    EXPECT_THROW(GridUtil::edges_by_parameters(s, std::nullopt, many, {}), KernelError);
    EXPECT_THROW(GridUtil::edges_by_distances(s, std::nullopt, std::nullopt, std::nullopt, {}, many), KernelError);
    EXPECT_THROW(GridUtil::vertices_by_distances(s, std::nullopt, std::nullopt, thousands, thousands), KernelError);
    // The calls pass no face, so any count above zero would mean the default square was built
    // before the size check.
    EXPECT_EQ(s.stats(), test::Counts{});
}

TEST_F(GridTest, StaleInputsAreRefusedBeforeTheSquareIsMade) {
    const VertexHandle v = s.add_vertex(0, 0, 0);
    const FaceHandle f = square();
    // Clearing makes both handles stale and empties the store, so the final comparison with zero
    // counts shows whether a refused call left records behind.
    s.clear();
    EXPECT_THROW(GridUtil::edges_by_parameters(s, f, {0.5}, {}), StaleHandleError);
    // The face is left out here, so the stale origin has to be caught before the default square is
    // built.
    EXPECT_THROW(GridUtil::vertices_by_distances(s, std::nullopt, v, {1}, {1}), StaleHandleError);
    EXPECT_THROW(GridUtil::edges_by_distances(s, std::nullopt, std::nullopt, v, {1}, {1}), StaleHandleError);
    EXPECT_EQ(s.stats(), test::Counts{});
}

}  // namespace

// Partition trees: plane sides, cutting, building and sending polygons down.
#include <gtest/gtest.h>

#include "boolean/bsp.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "utilities/parallel.h"

namespace vf {
namespace {

using namespace vf::testing;

const Point3 kOrigin{0, 0, 0};
const Point3 kUp{0, 0, 1};

struct SideCase {
    const char* name;
    std::vector<Point3> points;
    PlaneSide side;
};

class PlaneSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(PlaneSides, AgainstThePlaneZ0) {
    EXPECT_EQ(BspNode::classify(GetParam().points, kOrigin, kUp), GetParam().side);
}

// The band's edge is pinned from both sides: corners 1e-10 off the plane still count as on it,
// while 2e-10 is already off. Corners on the plane do not vote, so a triangle with two of them and
// one above is Front, not Spanning. With no corners at all nothing votes, which leaves Coplanar.
INSTANTIATE_TEST_SUITE_P(
    Band, PlaneSides,
    ::testing::Values(SideCase{"touching_along_an_edge_is_front", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, PlaneSide::Front},
                      SideCase{"below", {{0, 0, -1}, {1, 0, -2}, {1, 1, -1}}, PlaneSide::Back},
                      SideCase{"within_the_band", {{0, 0, 1e-10}, {1, 0, -1e-10}, {1, 1, 0}}, PlaneSide::Coplanar},
                      SideCase{"just_past_the_band", {{0, 0, 2e-10}, {1, 0, -2e-10}, {1, 1, 0}}, PlaneSide::Spanning},
                      SideCase{"no_points", {}, PlaneSide::Coplanar}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaneSides, FacesAreReadFromTheStore) {
    TopologyStore s;
    const FaceHandle f = polygon(s, {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}});
    EXPECT_EQ(BspNode::classify_face_to_plane(s, f, kOrigin, kUp), PlaneSide::Front);
    // Raising the plane to z = 1.5 puts the corners at z = 1 behind it and the one at z = 2 in
    // front.
    EXPECT_EQ(BspNode::classify_face_to_plane(s, f, {0, 0, 1.5}, kUp), PlaneSide::Spanning);
}

TEST(SplitPoints, SquareCutThroughTwoEdgesAndTriangleThroughAVertex) {
    auto [front, back] = Bsp::split_points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0.5, 0, 0}, {1, 0, 0});
    // Edges 0-1 and 2-3 cross x = 0.5, and each crossing point goes to both pieces. Comparing
    // whole lists also fixes the start corner and the direction: both pieces keep the walk of the
    // square.
    EXPECT_EQ(front, (std::vector<Point3>{{0.5, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0.5, 2, 0}}));
    EXPECT_EQ(back, (std::vector<Point3>{{0, 0, 0}, {0.5, 0, 0}, {0.5, 2, 0}, {0, 2, 0}}));

    // The corner on the plane goes to both triangles.
    auto [f2, b2] = Bsp::split_points({{0, 0, 0}, {2, -1, 0}, {2, 1, 0}}, {0, 0, 0}, {0, 1, 0});
    // The edge from y = -1 to y = 1 crosses at (2, 0, 0), the only new corner; the triangle's
    // first corner already lies on the cutting plane.
    EXPECT_EQ(f2, (std::vector<Point3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    EXPECT_EQ(b2, (std::vector<Point3>{{0, 0, 0}, {2, -1, 0}, {2, 0, 0}}));

    // A side left with fewer than three corners makes no piece.
    auto [f3, b3] = Bsp::split_points({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, kOrigin, kUp);
    // Two corners lie on the plane and the third is above, so the front gets the whole triangle
    // and the back would get only the two shared corners.
    EXPECT_EQ(f3.size(), 3u);
    EXPECT_TRUE(b3.empty());
}

ClipPolygon square_at(double z, Point3 normal, std::uint32_t source, double x0 = 0, double x1 = 1) {
    std::vector<Point3> pts{{x0, 0, z}, {x1, 0, z}, {x1, 1, z}, {x0, 1, z}};
    // The corners run counter-clockwise seen from above; reversing them for a downward normal
    // keeps winding and normal in agreement.
    if (normal.z < 0) std::reverse(pts.begin(), pts.end());
    return {pts, {x0, 0, z}, normal, source};
}

TEST(BspBuild, CoplanarPolygonsStayAtTheNodeAndStraddlingOnesAreCut) {
    // Each source number equals the position in this list, so the node contents below can be read
    // as list positions.
    std::vector<ClipPolygon> list{
        square_at(0, kUp, 0),
        square_at(1, kUp, 1),
        square_at(0, {0, 0, -1}, 2, 2, 3),  // same plane, facing down
        square_at(-1, kUp, 3),
        // A wall from z = -1 to 1, cut by the root plane.
        {{{5, 0, -1}, {6, 0, -1}, {6, 0, 1}, {5, 0, 1}}, {5, 0, 0}, {0, -1, 0}, 4},
    };
    const BspTree tree = Bsp::build(list);
    const BspNode& root = tree.nodes[0];
    // Polygon 2 faces the other way but lies in the same plane, so it stays at the root: facing
    // plays no part in what counts as coplanar.
    EXPECT_EQ(root.coplanar_faces, (std::vector<std::uint32_t>{0, 2}));
    ASSERT_GE(root.front, 0);
    ASSERT_GE(root.back, 0);
    // Front: the square above, with the wall's upper half behind it; back: the
    // square below, with the wall's lower half in front of it.
    const BspNode& above = tree.nodes[root.front];
    const BspNode& below = tree.nodes[root.back];
    EXPECT_EQ(above.coplanar_faces, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(below.coplanar_faces, (std::vector<std::uint32_t>{3}));
    // The upper wall half spans z = 0 to 1 and only touches the plane z = 1 with its top edge.
    // Touching is not spanning, so it goes behind that node in one piece; the lower half mirrors
    // this at z = -1.
    ASSERT_GE(above.back, 0);
    ASSERT_GE(below.front, 0);
    EXPECT_EQ(above.front, -1);
    EXPECT_EQ(below.back, -1);
    const BspNode& upper_wall = tree.nodes[above.back];
    const BspNode& lower_wall = tree.nodes[below.front];
    // Both halves keep source 4, which is how a cut piece is traced back to the polygon it came
    // from.
    EXPECT_EQ(upper_wall.coplanar_faces, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(lower_wall.coplanar_faces, (std::vector<std::uint32_t>{4}));
    // Root, two squares and two wall halves make five nodes; a further cut or an extra empty node
    // would raise the count.
    EXPECT_EQ(tree.nodes.size(), 5u);
    EXPECT_TRUE(Bsp::build({}).empty());
}

TEST(FacePolygons, ConvexFacesStayWholeOthersAreCutIntoTriangles) {
    TopologyStore s;
    const FaceHandle square = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const FaceHandle l = polygon(s, {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}});
    const FaceHandle holed = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                     {{{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}});
    const FaceHandle line = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const auto polys = Boolean::face_polygons(s, {square, l, holed, line});
    std::vector<std::uint32_t> sources;
    // One slot for each face expected to yield polygons, sources 0 to 2. The last face has its
    // corners on one line and is expected to yield none.
    double area[3] = {};
    for (const ClipPolygon& p : polys) {
        sources.push_back(p.source);
        std::vector<std::pair<double, double>> flat;
        for (const Point3& q : p.points) flat.push_back({q.x, q.y});
        area[p.source] += area2(flat);
        EXPECT_EQ(p.plane_normal, kUp);
    }
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 0u), 1);
    // Six corners without a hole always make 6 - 2 = 4 triangles, whichever diagonals are chosen.
    // The holed square has 4 + 4 corners and needs at least 8 + 2 - 2 = 8.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 1u), 4);
    EXPECT_GE(std::count(sources.begin(), sources.end(), 2u), 8);
    EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
    // Areas are added without sign, so overlapping triangles would overshoot and gaps would fall
    // short. The L covers 3 + 2 = 5, and the holed square 16 - 4 = 12.
    EXPECT_DOUBLE_EQ(area[1], 5.0);
    EXPECT_DOUBLE_EQ(area[2], 12.0);
}

TEST(SplitFace, PiecesGoOutsideOrInsideThroughTheWholeTree) {
    TopologyStore s;
    const CellHandle cube = box_between(s, {0, 0, 0}, {1, 1, 1});
    const BspTree tree = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, cube)));
    // A square beside the cube but within the planes of two of its faces: the
    // root plane alone would not place it.
    const ClipPolygon beside = square_at(0.5, kUp, 0, 2, 3);
    // No piece lies in the plane of a cube face, so the coplanar rule passed here has no effect on
    // the outcome.
    auto [out, in] = Boolean::split_face_by_bsp(beside, tree, {});
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(in.empty());
    // Half in, half out.
    auto [o2, i2] = Boolean::split_face_by_bsp(square_at(0.5, kUp, 0, 0.5, 1.5), tree, {});
    ASSERT_EQ(o2.size(), 1u);
    ASSERT_EQ(i2.size(), 1u);
    // The outside piece runs from x = 1 to 1.5, and its first two corners are the ends of one such
    // edge: 1 + 1.5 = 2.5. The inside piece would give 0.5 + 1 = 1.5.
    EXPECT_DOUBLE_EQ(o2[0].points[0].x + o2[0].points[1].x, 2.5);
    // An empty tree is an empty cell.
    EXPECT_EQ(Boolean::split_face_by_bsp(beside, BspTree{}, {}).first.size(), 1u);
    // The false asks for the inside pieces, and nothing is inside an empty cell.
    EXPECT_TRUE(Boolean::clip_faces_to_bsp({beside}, BspTree{}, false, {}).empty());
}

TEST(SplitFace, ASharedFaceFollowsTheCoplanarRule) {
    TopologyStore s;
    const BspTree tree = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, box_between(s, {0, 0, 0}, {1, 1, 1}))));
    // This square covers the cube's top face exactly and faces the same way, so only the first
    // flag decides whether it is kept; the reversed one below depends only on the second.
    const ClipPolygon top = square_at(1, kUp, 0);
    const ClipPolygon top_down = square_at(1, {0, 0, -1}, 0);
    for (bool same : {false, true})
        for (bool opposite : {false, true}) {
            const CoplanarRule rule{same, opposite};
            EXPECT_EQ(Boolean::split_face_by_bsp(top, tree, rule).first.size(), same ? 1u : 0u);
            EXPECT_EQ(Boolean::split_face_by_bsp(top_down, tree, rule).first.size(), opposite ? 1u : 0u);
        }
}

TEST(ClipFaces, ResultsFollowTheInputOrderWhateverTheWorkers) {
    TopologyStore s;
    const CellHandle a = uv_sphere(s, {0, 0, 0}, 1.0, 24, 12);
    const CellHandle b = uv_sphere(s, {0.7, 0.2, 0.1}, 1.0, 20, 10);
    const auto pa = Boolean::face_polygons(s, Cell::faces(s, a));
    const BspTree tb = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, b)));
    auto run = [&] { return Boolean::clip_faces_to_bsp(pa, tb, true, {}); };
    std::vector<ClipPolygon> alone;
    {
        // The limit lasts until the end of this block. The later run must stay outside it, or both
        // runs would use one worker and the comparison would prove nothing.
        parallel::WorkerLimit one(1);
        alone = run();
    }
    const std::vector<ClipPolygon> pooled = run();
    // Sizes must agree before the loop, which indexes both lists by the same i.
    ASSERT_EQ(pooled.size(), alone.size());
    for (std::size_t i = 0; i < pooled.size(); ++i) {
        EXPECT_EQ(pooled[i].source, alone[i].source);
        EXPECT_EQ(pooled[i].points, alone[i].points);
    }
    EXPECT_TRUE(std::is_sorted(pooled.begin(), pooled.end(),
                               [](const ClipPolygon& x, const ClipPolygon& y) { return x.source < y.source; }));
}

}  // namespace
}  // namespace vf

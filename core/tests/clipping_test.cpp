// Polygons sent through the other cell's tree: outside and inside pieces.
#include <gtest/gtest.h>

#include <algorithm>

#include "boolean/clipping.h"
#include "boolean/face_polygons.h"
#include "boolean/far_polygons.h"
#include "boolean/near_boxes.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "utilities/parallel.h"

namespace vf {
namespace {

using namespace vf::testing;

const Point3 kUp{0, 0, 1};

TEST(SplitFace, PiecesGoOutsideOrInsideThroughTheWholeTree) {
    TopologyStore s;
    const CellHandle cube = box_between(s, {0, 0, 0}, {1, 1, 1});
    const std::vector<ClipPolygon> faces = Boolean::face_polygons(s, Cell::faces(s, cube)).polygons;
    const BspTree tree = Bsp::build(faces);
    // A square beside the cube but within the planes of two of its faces: the
    // root plane alone would not place it.
    const ClipPolygon beside = square_at(0.5, kUp, 0, 2, 3);
    auto [out, in] = Boolean::split_face_by_bsp(beside, tree, {});
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(in.empty());
    // Half in, half out.
    auto [o2, i2] = Boolean::split_face_by_bsp(square_at(0.5, kUp, 0, 0.5, 1.5), tree, {});
    ASSERT_EQ(o2.size(), 1u);
    ASSERT_EQ(i2.size(), 1u);
    EXPECT_DOUBLE_EQ(o2[0].points[0].x + o2[0].points[1].x, 2.5);
    // An empty tree is an empty cell.
    EXPECT_EQ(Boolean::split_face_by_bsp(beside, BspTree{}, {}).first.size(), 1u);
    EXPECT_TRUE(Boolean::clip_faces_to_bsp({beside}, BspTree{}, false, {}).empty());
}

TEST(SplitFace, ASharedFaceFollowsTheCoplanarRule) {
    TopologyStore s;
    const std::vector<ClipPolygon> faces = Boolean::face_polygons(s, Cell::faces(s, box_between(s, {0, 0, 0}, {1, 1, 1}))).polygons;
    const BspTree tree = Bsp::build(faces);
    const ClipPolygon top = square_at(1, kUp, 0);
    const ClipPolygon top_down = square_at(1, {0, 0, -1}, 0);
    for (bool same : {false, true})
        for (bool opposite : {false, true}) {
            const CoplanarRule rule{same, opposite};
            EXPECT_EQ(Boolean::split_face_by_bsp(top, tree, rule).first.size(), same ? 1u : 0u);
            EXPECT_EQ(Boolean::split_face_by_bsp(top_down, tree, rule).first.size(), opposite ? 1u : 0u);
        }
}

// Where two boxes meet along an edge, the plane z = 1 holds the first box's
// top, facing up, and the second box's bottom beside it, facing down; the
// tree over the two has one node. A piece in that plane follows the face it
// lies on, whichever polygon chose the node's plane; a piece beside both is
// no part of the boundary there and is placed as a point there would be.
TEST(SplitFace, APieceInAPlaneFollowsTheFaceItLiesOn) {
    const Point3 down{0, 0, -1};
    const std::vector<ClipPolygon> polygons{square_at(1, kUp, 0, 0, 1), square_at(1, down, 1, 1, 2)};
    const BspTree tree = Bsp::build(polygons);
    ASSERT_EQ(tree.nodes.size(), 1u);
    auto sides = [&](const ClipPolygon& piece, CoplanarRule rule) {
        auto [out, in] = Boolean::split_face_by_bsp(piece, tree, rule);
        return std::pair{out.size(), in.size()};
    };
    using Sides = std::pair<std::size_t, std::size_t>;
    for (const CoplanarRule rule : {CoplanarRule{false, true}, CoplanarRule{true, false}}) {
        const Sides same = rule.same_facing_outside ? Sides{1, 0} : Sides{0, 1};
        const Sides opposite = rule.opposite_facing_outside ? Sides{1, 0} : Sides{0, 1};
        EXPECT_EQ(sides(square_at(1, kUp, 0, 0, 1), rule), same);      // on the top, facing up
        EXPECT_EQ(sides(square_at(1, down, 0, 0, 1), rule), opposite);  // on the top, facing down
        EXPECT_EQ(sides(square_at(1, down, 0, 1, 2), rule), same);      // on the bottom, facing down
        EXPECT_EQ(sides(square_at(1, kUp, 0, 1, 2), rule), opposite);   // on the bottom, facing up
        // Beside both, whatever the rule: where a point there goes, outside.
        EXPECT_EQ(sides(square_at(1, kUp, 0, -1, 0), rule), (Sides{1, 0}));
        EXPECT_EQ(sides(square_at(1, down, 0, 2, 3), rule), (Sides{1, 0}));
    }
    // Across both faces: cut where they meet, each part by its own face.
    auto [out, in] = Boolean::split_face_by_bsp(square_at(1, kUp, 0, 0.5, 1.5), tree, {false, true});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(in.size(), 1u);
    for (const Point3& p : out[0].points) EXPECT_GE(p.x, 1.0);
    for (const Point3& p : in[0].points) EXPECT_LE(p.x, 1.0);
}

// A thin polygon's plane, taken from its corners, leans by their rounding
// (and an earlier welding) over its width. A piece of the face it was cut
// from lies in that plane all the same: placed by the polygon where it lies
// on it and as a point there elsewhere, it is not cut in two by the leaning
// plane. A plane that leans by more than that is a plane of its own.
TEST(SplitFace, APieceLiesInTheLeaningPlaneOfAThinPolygonCutFromItsFace) {
    // A sliver 2 long and 1e-4 wide in z = 0, one corner `high` above it: its
    // plane leans by high / 1e-4, which moves it by that a unit away.
    auto sliver = [](double high) {
        const PointList corners{{-1, 0, 0}, {1, 0, 0}, {0, 1e-4, high}};
        const Point3 n = vec::normalize_or_zero(vec::cross(vec::sub(corners[1], corners[0]), vec::sub(corners[2], corners[0])));
        return std::vector<ClipPolygon>{{corners, {0, 1e-4 / 3, high / 3}, n, 0}};
    };
    const ClipPolygon square{{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 0}, kUp, 0};
    using Sides = std::pair<std::size_t, std::size_t>;
    auto sides = [&](const BspTree& tree, CoplanarRule rule) {
        auto [out, in] = Boolean::split_face_by_bsp(square, tree, rule);
        return Sides{out.size(), in.size()};
    };
    // Rounded corners: the square lies in the sliver's plane.
    const std::vector<ClipPolygon> rounded = sliver(1e-13);
    const BspTree near = Bsp::build(rounded);
    EXPECT_EQ(sides(near, {true, false}), (Sides{1, 0}));  // whole: on the sliver or beside it, outside
    const auto [out, in] = Boolean::split_face_by_bsp(square, near, {false, false});
    ASSERT_EQ(in.size(), 1u);  // the part on the sliver
    EXPECT_EQ(in[0].points.size(), 3u);
    EXPECT_FALSE(out.empty());
    // A corner 5e-8 off: a plane of its own, which cuts; unless the stored
    // coordinates are known only to about that.
    const std::vector<ClipPolygon> leaning = sliver(5e-8);
    BspTree far = Bsp::build(leaning);
    EXPECT_EQ(sides(far, {true, false}), (Sides{1, 1}));
    far.grain = 2e-8;
    EXPECT_EQ(sides(far, {true, false}), (Sides{1, 0}));
}

TEST(ClipFaces, ResultsFollowTheInputOrderWhateverTheWorkers) {
    TopologyStore s;
    const CellHandle a = uv_sphere(s, {0, 0, 0}, 1.0, 24, 12);
    const CellHandle b = uv_sphere(s, {0.7, 0.2, 0.1}, 1.0, 20, 10);
    const auto pa = Boolean::face_polygons(s, Cell::faces(s, a)).polygons;
    const std::vector<ClipPolygon> pb = Boolean::face_polygons(s, Cell::faces(s, b)).polygons;
    const BspTree tb = Bsp::build(pb);
    auto run = [&] { return Boolean::clip_faces_to_bsp(pa, tb, true, {}); };
    std::vector<ClipPolygon> alone;
    {
        parallel::WorkerLimit one(1);
        alone = run();
    }
    const std::vector<ClipPolygon> pooled = run();
    ASSERT_EQ(pooled.size(), alone.size());
    for (std::size_t i = 0; i < pooled.size(); ++i) {
        EXPECT_EQ(pooled[i].source, alone[i].source);
        EXPECT_EQ(pooled[i].points, alone[i].points);
    }
    EXPECT_TRUE(std::is_sorted(pooled.begin(), pooled.end(),
                               [](const ClipPolygon& x, const ClipPolygon& y) { return x.source < y.source; }));
}

// Far polygons placed by vertex-joined groups (or one by one), and a tree
// built only where the questions of that placement reach: the same pieces,
// in the same order, as every polygon sent through the whole tree; and most
// of the tree is never built.
TEST(ClipFaces, GroupsAndAPartTreeGiveWhatTheWholeTreeGives) {
    TopologyStore s;
    const CellHandle a = uv_sphere(s, {0, 0, 0}, 1.0, 48, 24);
    const CellHandle b = uv_sphere(s, {0.6, 0.3, 0.1}, 0.8, 40, 20);
    const Boolean::CellPolygons pa = Boolean::face_polygons(s, Cell::faces(s, a));
    const std::vector<ClipPolygon> pb = Boolean::face_polygons(s, Cell::faces(s, b)).polygons;
    const BspTree whole = Bsp::build(pb);
    const Boolean::NearBoxes near = Boolean::near_boxes(Bsp::boxes_of(pa.polygons), Bsp::boxes_of(pb));
    for (bool by_vertices : {true, false}) {
        const Boolean::Placement placement = Boolean::place_polygons(pa, near.a, by_vertices);
        const BspTree part = Bsp::build(pb, Boolean::questions_of(pa.polygons, placement));
        const auto unbuilt = std::count_if(part.nodes.begin(), part.nodes.end(), [](const BspNode& n) { return !n.built(); });
        if (by_vertices) {
            EXPECT_GT(unbuilt, 0);
            EXPECT_LT(part.nodes.size(), whole.nodes.size() * 3 / 4);
        }
        for (bool outside : {true, false}) {
            const CoplanarRule rule{true, false};
            const auto expected = Boolean::clip_faces_to_bsp(pa.polygons, whole, outside, rule);
            const auto placed = Boolean::clip_faces_to_bsp(pa.polygons, part, outside, rule, placement);
            ASSERT_EQ(placed.size(), expected.size());
            for (std::size_t i = 0; i < placed.size(); ++i) {
                EXPECT_EQ(placed[i].source, expected[i].source);
                EXPECT_EQ(placed[i].points, expected[i].points);
            }
        }
    }
}

}  // namespace
}  // namespace vf

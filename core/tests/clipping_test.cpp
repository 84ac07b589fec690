// Polygons sent through the other cell's tree: outside and inside pieces.
#include <gtest/gtest.h>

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
    const BspTree tree = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, cube)).polygons);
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
    const BspTree tree = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, box_between(s, {0, 0, 0}, {1, 1, 1}))).polygons);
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
    const auto pa = Boolean::face_polygons(s, Cell::faces(s, a)).polygons;
    const BspTree tb = Bsp::build(Boolean::face_polygons(s, Cell::faces(s, b)).polygons);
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

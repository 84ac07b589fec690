// Partition trees: faces against node planes, and the nodes built.
#include <gtest/gtest.h>

#include "boolean/bsp_tree.h"
#include "boolean_solids.h"

namespace vf {
namespace {

using namespace vf::testing;

const Point3 kOrigin{0, 0, 0};
const Point3 kUp{0, 0, 1};

TEST(BspNode, FacesAreClassifiedFromTheStore) {
    TopologyStore s;
    const FaceHandle f = polygon(s, {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}});
    EXPECT_EQ(BspNode::classify_face_to_plane(s, f, kOrigin, kUp), PlaneSide::Front);
    EXPECT_EQ(BspNode::classify_face_to_plane(s, f, {0, 0, 1.5}, kUp), PlaneSide::Spanning);
}

TEST(BspBuild, CoplanarPolygonsStayAtTheNodeAndStraddlingOnesAreCut) {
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
    EXPECT_EQ(root.coplanar_polygons, (std::vector<std::uint32_t>{0, 2}));
    ASSERT_GE(root.front, 0);
    ASSERT_GE(root.back, 0);
    // Front: the square above, with the wall's upper half behind it; back: the
    // square below, with the wall's lower half in front of it.
    const BspNode& above = tree.nodes[root.front];
    const BspNode& below = tree.nodes[root.back];
    EXPECT_EQ(above.coplanar_polygons, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(below.coplanar_polygons, (std::vector<std::uint32_t>{3}));
    ASSERT_GE(above.back, 0);
    ASSERT_GE(below.front, 0);
    EXPECT_EQ(above.front, -1);
    EXPECT_EQ(below.back, -1);
    const BspNode& upper_wall = tree.nodes[above.back];
    const BspNode& lower_wall = tree.nodes[below.front];
    EXPECT_EQ(upper_wall.coplanar_polygons, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(lower_wall.coplanar_polygons, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(tree.nodes.size(), 5u);
    const std::vector<ClipPolygon> none;
    EXPECT_TRUE(Bsp::build(none).empty());
}

}  // namespace
}  // namespace vf

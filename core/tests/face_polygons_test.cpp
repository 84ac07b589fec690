// Faces copied out as convex polygons.
#include <gtest/gtest.h>

#include <algorithm>

#include "boolean/face_polygons.h"
#include "boolean_solids.h"

namespace vf {
namespace {

using namespace vf::testing;

const Point3 kUp{0, 0, 1};

TEST(FacePolygons, ConvexFacesStayWholeOthersAreCutIntoTriangles) {
    TopologyStore s;
    const FaceHandle square = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const FaceHandle l = polygon(s, {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}});
    const FaceHandle holed = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                     {{{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}});
    const FaceHandle line = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const auto polys = Boolean::face_polygons(s, {square, l, holed, line}).polygons;
    std::vector<std::uint32_t> sources;
    double area[3] = {};
    for (const ClipPolygon& p : polys) {
        sources.push_back(p.source);
        std::vector<std::pair<double, double>> flat;
        for (const Point3& q : p.points) flat.push_back({q.x, q.y});
        area[p.source] += area2(flat);
        EXPECT_EQ(p.plane_normal, kUp);
    }
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 0u), 1);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), 1u), 4);
    EXPECT_GE(std::count(sources.begin(), sources.end(), 2u), 8);
    EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
    EXPECT_DOUBLE_EQ(area[1], 5.0);
    EXPECT_DOUBLE_EQ(area[2], 12.0);
}

}  // namespace
}  // namespace vf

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

// A face that a Boolean result carries into the next operation has corners
// on straight runs of its outline (where its neighbours were cut), and small
// faces: its polygons keep every corner, so its neighbours still meet it
// corner to corner, and a small face keeps its normal.
TEST(FacePolygons, EveryCornerOfAFaceIsACornerOfItsPolygons) {
    TopologyStore s;
    // An L whose sides carry straight corners, one of them where an ear is cut.
    const std::vector<Point3> ring = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0},
                                      {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}, {0, 1.5, 0}};
    const FaceHandle l = polygon(s, ring);
    const FaceHandle tiny = polygon(s, {{0, 0, 5}, {1e-7, 0, 5}, {0, 1e-7, 5}});
    const Boolean::CellPolygons cell = Boolean::face_polygons(s, {l, tiny});
    std::vector<Point3> seen;
    double area = 0.0;
    for (const ClipPolygon& p : cell.polygons) {
        if (p.source != 0) continue;
        std::vector<std::pair<double, double>> flat;
        for (const Point3& q : p.points) seen.push_back(q), flat.push_back({q.x, q.y});
        area += area2(flat);
    }
    for (const Point3& corner : ring) EXPECT_NE(std::find(seen.begin(), seen.end(), corner), seen.end());
    EXPECT_DOUBLE_EQ(area, 5.0);
    ASSERT_EQ(cell.per_face[1], 1u);
    EXPECT_EQ(cell.polygons.back().plane_normal, kUp);
    EXPECT_EQ(cell.corners.size(), cell.corner_start.back());
}

}  // namespace
}  // namespace vf

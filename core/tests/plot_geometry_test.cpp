// The geometry gathered for a plot, and the distinct points of its markers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>

#include "builders.h"
#include "mesh/plot_geometry.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct Counts {
    std::size_t points, segments, triangles;
};

Counts counts(const PlotGeometry& g) { return {g.points.size(), g.segments.size(), g.triangles.size()}; }

struct PlotGatherTest : ::testing::Test {
    TopologyStore s;
};

TEST_F(PlotGatherTest, EachKindContributesItsParts) {
    // Points, segments and triangles by kind, vertex to cell.
    const Counts want[6] = {{1, 0, 0}, {2, 1, 0}, {8, 4, 0}, {4, 4, 2}, {24, 24, 12}, {24, 24, 12}};
    // The parts must come in the order of the rows above. The wire's 8 points are both ends of
    // each of its 4 edges, whereas a face gives each corner once. The last two rows are six faces
    // of 4 points, 4 segments and 2 triangles each, with nothing merged between faces; three faces
    // meet at a corner, so the 24 points come down to 8 distinct ones.
    const std::array<AnyHandle, 6> parts = box_parts(s);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Counts got = counts(PlotGather::gather(s, parts[k]));
        EXPECT_EQ(got.points, want[k].points) << k;
        EXPECT_EQ(got.segments, want[k].segments) << k;
        EXPECT_EQ(got.triangles, want[k].triangles) << k;
    }
    // The box's eight corners remain once each as markers.
    EXPECT_EQ(PlotGather::distinct_points(PlotGather::gather(s, parts[5]).points).size(), 8u);
}

TEST_F(PlotGatherTest, FaceGivesSegmentsAsRecordedThenCornersThenTriangles) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    // Added before the wire so that the wire reuses this record. The first segment then runs from
    // (2, 0, 0) to (0, 0, 0) as stored, while the points still follow the walk from (0, 0, 0).
    s.add_edge(v[1], v[0]);  // the wire walks this edge backwards
    FaceHandle f = s.add_face(Wire::by_vertices(s, v, true), {});
    const PlotGeometry g = PlotGather::gather(s, f);
    ASSERT_EQ(g.segments.size(), 4u);
    EXPECT_EQ(g.segments[0].first, (Point3{2, 0, 0}));
    EXPECT_EQ(g.segments[0].second, (Point3{0, 0, 0}));
    EXPECT_EQ(g.points, (std::vector<Point3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}));
    double area = 0;
    // Half the length of the cross product, without regard to winding. The 2 by 1 rectangle must
    // sum to 2 whichever diagonal splits it; a gap would give less and an overlap more.
    for (const auto& t : g.triangles) area += 0.5 * vec::length(vec::cross(vec::sub(t[1], t[0]), vec::sub(t[2], t[0])));
    EXPECT_DOUBLE_EQ(area, 2.0);
}

TEST_F(PlotGatherTest, OtherKindsAndStaleHandlesAreRefused) {
    CellHandle c = box(s, {0, 0, 0});
    EXPECT_FALSE(PlotGather::drawable(TopologyKind::CellComplex));
    EXPECT_THROW(PlotGather::gather(s, CellComplex::by_cells(s, {c})), KernelError);
    EXPECT_THROW(PlotGather::gather(s, s.add_cluster({c})), KernelError);
    // The cell's id with another second field, or carried by a vertex handle as in the next line,
    // must not be resolved to the cell.
    EXPECT_THROW(PlotGather::gather(s, CellHandle{c.id, 9}), StaleHandleError);
    EXPECT_THROW(PlotGather::gather(s, VertexHandle{c.id, 0}), StaleHandleError);
}

// The rule, checked against every kept point.
std::vector<Point3> distinct_by_scan(const std::vector<Point3>& points, double tol) {
    std::vector<Point3> kept;
    for (const Point3& p : points) {
        bool seen = false;
        // Each point is compared with the kept points only, so the result depends on input order.
        // The test is strict and made per axis, a box and not a ball. A NaN difference compares
        // false, which keeps the point.
        for (const Point3& q : kept)
            seen = seen || (std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol && std::fabs(p.z - q.z) < tol);
        if (!seen) kept.push_back(p);
    }
    return kept;
}

void expect_same_points(const std::vector<Point3>& a, const std::vector<Point3>& b) {
    // The sizes must agree before the loop indexes both lists; a failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Bitwise, so NaN coordinates compare too.
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(Point3)), 0) << i;
    }
}

TEST(DistinctPoints, TheGridKeepsWhatAScanKeeps) {
    std::mt19937_64 rng(7);
    // The scales run from points crowded within a few tolerances to values where rounding takes
    // over. Near 3e9 neighbouring doubles are about 5e-7 apart, so most of the jitter vanishes and
    // exact copies remain. At 1e300, dividing a coordinate by the tolerance of 1e-9 would overflow
    // a double.
    for (double scale : {1e-9, 1e-6, 1.0, 1e7, 3e9, 1e300}) {
        std::uniform_real_distribution<double> base(-scale, scale), jitter(-2e-9, 2e-9);
        std::vector<Point3> points;
        for (int i = 0; i < 400; ++i) {
            Point3 p{base(rng), base(rng), base(rng)};
            points.push_back(p);
            // The jitter reaches twice the tolerance, so some copies fall within it on all three
            // axes and others do not.
            for (int k = 0; k < 3; ++k) points.push_back({p.x + jitter(rng), p.y + jitter(rng), p.z + jitter(rng)});
        }
        expect_same_points(PlotGather::distinct_points(points), distinct_by_scan(points, 1e-9));
    }
}

TEST(DistinctPoints, EdgeCasesOfTheRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Exactly the tolerance apart: both kept; -0.0 and 0.0 are one point.
    std::vector<Point3> points{{0, 0, 0}, {1e-9, 0, 0}, {-0.0, 0, 0}, {0, 0.9e-9, -0.9e-9}};
    // The last point is about 1.27e-9 from the first in a straight line but only 0.9e-9 on each
    // axis, so it is dropped. The point kept is the first one met, with its own bits: 0.0 here,
    // not -0.0.
    expect_same_points(PlotGather::distinct_points(points), {{0, 0, 0}, {1e-9, 0, 0}});
    // Points that are not finite are always kept.
    points = {{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {1, 1, 1}, {1, 1, 1}};
    // inf - inf is NaN, so an infinite point does not match even its exact copy.
    expect_same_points(PlotGather::distinct_points(points), {{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {1, 1, 1}});
    // A chain of points each within the tolerance of the last keeps every other one.
    points.clear();
    for (int i = 0; i < 10; ++i) points.push_back({i * 0.6e-9, 0, 0});
    expect_same_points(PlotGather::distinct_points(points), distinct_by_scan(points, 1e-9));
    // The point at 0.6e-9 is dropped against 0, and the one at 1.2e-9 is kept because dropped
    // points are not compared with. The kept ones are numbers 0, 2, 4, 6 and 8.
    EXPECT_EQ(PlotGather::distinct_points(points).size(), 5u);
    EXPECT_TRUE(PlotGather::distinct_points({}).empty());
    // With a tolerance of 0 no difference is strictly below it, so even exact copies stay.
    EXPECT_EQ(PlotGather::distinct_points({{0, 0, 0}, {0, 0, 0}}, 0.0).size(), 2u);
}

}  // namespace

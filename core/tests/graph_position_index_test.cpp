// Locating positions: the grid answers exactly what a scan of the list in
// order answers, at every tolerance and for non-finite coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "graph/position_index.h"

using namespace vf;
using namespace vf::graph;

namespace {

// Checks PositionIndex against a plain linear scan over the same points. Small fixed cases pin
// down the rules: the lowest matching list index wins even when a later point is nearer, and the
// distance must be strictly below the tolerance. Random clouds, points on cell borders and a dense
// lattice then compare the index with scan, where a search that skips a neighbouring cell or stops
// too early would show up as a different index.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The reference answer. It applies the library's own within to each point in turn, so a
// disagreement with the index points to the search and not to the distance rule.
std::uint32_t scan(const std::vector<Point3>& points, const Point3& q, double tolerance) {
    for (std::uint32_t i = 0; i < points.size(); ++i)
        if (within(points[i], q, tolerance)) return i;
    return kNone;
}

TEST(PositionIndex, FirstInListOrderNotNearest) {
    const std::vector<Point3> points{{0, 0, 0}, {0.5, 0, 0}, {0.9, 0, 0}};
    PositionIndex index(points, 1.0);
    EXPECT_EQ(index.first_match({0.9, 0, 0}), 0u);  // the earlier one, though the later one is nearer
    EXPECT_EQ(index.first_match({1.4, 0, 0}), 1u);
    EXPECT_EQ(index.first_match({1.0, 0, 0}), 1u);  // at distance exactly 1 from the first: no match
    EXPECT_EQ(index.first_match({5, 0, 0}), kNone);
    EXPECT_EQ(index.first_matches(), (std::vector<std::uint32_t>{0, 0, 0}));
    // Non-finite points, and every point under a tolerance that matches nothing.
    const std::vector<Point3> odd{{kNaN, 0, 0}, {1, 2, 3}, {1, 2, 3}};
    // The NaN point does not match even itself, while the two coincident points both report the
    // earlier one, index 1.
    EXPECT_EQ(PositionIndex(odd, 0.1).first_matches(), (std::vector<std::uint32_t>{kNone, 1, 1}));
    // Under a zero tolerance a point fails to match itself, because its distance 0 is not below 0.
    EXPECT_EQ(PositionIndex(odd, 0.0).first_matches(), (std::vector<std::uint32_t>(3, kNone)));
}

struct ToleranceCase {
    double tolerance;
    std::uint32_t expected;
};

class PositionIndexTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(PositionIndexTolerance, StrictAndNothingForZeroNegativeOrNaN) {
    // The query sits on the second point and exactly 3 from the first. So 3.0 still gives index 1,
    // and 3.0000001 lets the first point in and gives 0. The square of 1e-300 underflows to zero,
    // so comparing squared values would lose the coincident match expected there.
    const std::vector<Point3> points{{3, 0, 0}, {0, 0, 0}};
    PositionIndex index(points, GetParam().tolerance);
    EXPECT_EQ(index.first_match({0, 0, 0}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionIndexTolerance,
                         ::testing::Values(ToleranceCase{0.0, kNone}, ToleranceCase{-1.0, kNone},
                                           ToleranceCase{kNaN, kNone}, ToleranceCase{1e-300, 1u},
                                           ToleranceCase{3.0, 1u}, ToleranceCase{3.0000001, 0u},
                                           ToleranceCase{kInf, 0u}));

TEST(PositionIndex, NonFiniteCoordinatesNeverMatchAFiniteTolerance) {
    const std::vector<Point3> points{{kNaN, 0, 0}, {kInf, 0, 0}, {1, 1, 1}};
    PositionIndex index(points, 0.5);
    EXPECT_EQ(index.first_match({kNaN, 0, 0}), kNone);
    EXPECT_EQ(index.first_match({kInf, 0, 0}), kNone);
    EXPECT_EQ(index.first_match({1, 1, 1.2}), 2u);
    // An infinite tolerance matches any finite distance, the first in list order.
    PositionIndex everything(points, kInf);
    // The squared distance is about 1e200, still finite, so the point at index 2 matches; the NaN
    // and infinite points before it are passed over.
    EXPECT_EQ(everything.first_match({1e100, 0, 0}), 2u);
    EXPECT_EQ(everything.first_match({1e300, 0, 0}), kNone);  // the squared distance overflows
    EXPECT_EQ(everything.first_match({kInf, 0, 0}), kNone);
    // Spans beyond the largest float, where no grid can be laid.
    const std::vector<Point3> far_apart{{-1e308, 0, 0}, {1e308, 0, 0}, {1e308, 1, 0}};
    PositionIndex wide(far_apart, 2.0);
    // Subtracting the extremes gives 2e308, which overflows to infinity. The query is 1.5 from
    // index 1 and 0.5 from index 2, so list order must still decide on this path.
    EXPECT_EQ(wide.first_match({1e308, 1.5, 0}), 1u);
}

TEST(PositionIndex, AgreesWithAScanOnRandomClouds) {
    // The fixed seed keeps a failure repeatable.
    std::mt19937_64 rng(7);
    for (double tolerance : {1e-9, 0.01, 0.2, 1.0, 50.0}) {
        for (double spread : {1.0, 1e-6, 1e7}) {
            std::uniform_real_distribution<double> coord(-spread, spread);
            std::vector<Point3> points;
            for (int i = 0; i < 400; ++i) {
                Point3 p{coord(rng), coord(rng), coord(rng)};
                // Every seventh point copies an earlier one, for example point 7 copies point 3,
                // so ties at distance zero must resolve to the lower index.
                if (i % 7 == 0 && !points.empty()) p = points[static_cast<std::size_t>(i) / 2];  // coincident repeats
                points.push_back(p);
            }
            PositionIndex index(points, tolerance);
            const std::vector<std::uint32_t> own = index.first_matches();
            for (int k = 0; k < 400; ++k) {
                ASSERT_EQ(own[static_cast<std::size_t>(k)], scan(points, points[static_cast<std::size_t>(k)], tolerance));
                Point3 q = points[static_cast<std::size_t>(k)];
                // The shift grows with the spread, up to 0.001 for a spread of 1 and 10000 for
                // 1e7, giving queries both near their source point and far outside the tolerance.
                q.x += coord(rng) * 1e-3;
                ASSERT_EQ(index.first_match(q), scan(points, q, tolerance)) << tolerance << " " << spread;
                ASSERT_EQ(index.first_match(points[static_cast<std::size_t>(k)]),
                          scan(points, points[static_cast<std::size_t>(k)], tolerance));
            }
        }
    }
}

TEST(PositionIndex, CellBoundariesAtTheTolerance) {
    // Points straddling cell borders at distances just below and at the tolerance.
    const double t = 0.1;
    std::vector<Point3> points;
    for (int i = 0; i < 200; ++i) points.push_back({i * t * 0.5, (i % 3) * t, 0});
    PositionIndex index(points, t);
    for (int i = 0; i < 200; ++i)
        for (double dx : {-t, -std::nextafter(t, 0.0), 0.0, std::nextafter(t, 0.0), t}) {
            // Rounding in the sum can put the distance on either side of the tolerance, so the
            // expected answer comes from scan and not from a fixed index.
            const Point3 q{points[static_cast<std::size_t>(i)].x + dx, points[static_cast<std::size_t>(i)].y, 0};
            ASSERT_EQ(index.first_match(q), scan(points, q, t));
        }
}

TEST(PositionIndex, CrowdedLatticeAgreesWithAScan) {
    // Points spaced just beyond the tolerance crowd the wide cells; the
    // narrow ones must answer the same.
    const double t = 1.0;
    std::vector<Point3> points;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            for (int z = 0; z < 12; ++z) points.push_back({x * 1.1, y * 1.1, z * 1.1});
    PositionIndex index(points, t);
    const std::vector<std::uint32_t> own = index.first_matches();
    // Neighbours are 1.1 apart, beyond the tolerance of 1, so each point can match only itself.
    for (std::uint32_t i = 0; i < points.size(); ++i) ASSERT_EQ(own[i], i);
    std::mt19937_64 rng(11);
    // The lattice ends at 12.1, so some queries fall outside it and match nothing. Near a cube's
    // centre all eight corners lie about 0.953 away, and the lowest index has to win.
    std::uniform_real_distribution<double> coord(-1.0, 14.0);
    for (int k = 0; k < 3000; ++k) {
        const Point3 q{coord(rng), coord(rng), coord(rng)};
        ASSERT_EQ(index.first_match(q), scan(points, q, t));
    }
}

TEST(PositionIndex, ForEachMatchVisitsEveryPointWithin) {
    const std::vector<Point3> points{{0, 0, 0}, {0.3, 0, 0}, {2, 0, 0}, {0, 0.3, 0}};
    PositionIndex index(points, 0.5);
    std::vector<std::uint32_t> hits;
    index.for_each_match({0.1, 0.1, 0}, [&](std::uint32_t i) { hits.push_back(i); });
    // Sorted because the test does not rely on a visiting order; a point visited twice would still
    // fail the comparison.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{0, 1, 3}));
}

TEST(PositionIndex, EmptyListMatchesNothing) {
    // With no points there are no bounds to lay a grid over, yet construction and lookup must both
    // work.
    PositionIndex index(std::span<const Point3>{}, 1.0);
    EXPECT_EQ(index.first_match({0, 0, 0}), kNone);
}

}  // namespace

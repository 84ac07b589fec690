// Measures of point rings: sums relative to the ring's first point, so that a
// ring far from the origin measures as it does near it, and thresholds that
// grow with the coordinates' own rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "builders.h"
#include "geometry/ring_geometry.h"
#include "geometry/weighted_mean.h"

using namespace vf;
using namespace vf::testing;

namespace {

constexpr double kUlp = 0x1p-52;

std::vector<Point3> tilted_ring(const std::vector<std::pair<double, double>>& xy) {
    std::vector<Point3> out;
    for (auto [x, y] : xy) out.push_back(tilted(x, y));
    return out;
}

// An L of area 0.3125 in a plane no axis lies in.
const std::vector<Point3> kTiltedL =
    tilted_ring({{0, 0}, {0.6, 0}, {0.6, 0.25}, {0.25, 0.25}, {0.25, 0.9}, {0, 0.9}});

void expect_near(Point3 got, Point3 want, double allowed) {
    EXPECT_NEAR(got.x, want.x, allowed);
    EXPECT_NEAR(got.y, want.y, allowed);
    EXPECT_NEAR(got.z, want.z, allowed);
}

struct FarRing : ::testing::TestWithParam<double> {
    double d = GetParam();
    Point3 offset = far_offset(d);
    // A few units in the last place of the offset, over a ring of unit size.
    double allowed = 8 * d * kUlp;
};

TEST_P(FarRing, MeasuresAsAtTheOrigin) {
    const std::vector<Point3> far = moved(kTiltedL, offset);
    EXPECT_NEAR(Ring::enclosed_area(far), Ring::enclosed_area(kTiltedL), allowed);
    EXPECT_NEAR(Ring::enclosed_area(kTiltedL), 0.3125, 1e-15);
    const std::optional<Point3> n = Ring::newell_normal(kTiltedL), n_far = Ring::newell_normal(far);
    ASSERT_TRUE(n && n_far);
    expect_near(*n_far, *n, allowed);
    EXPECT_NEAR(Ring::signed_area(far, *n), Ring::signed_area(kTiltedL, *n), allowed);
    const Point3 c = Ring::mean(kTiltedL);
    expect_near(Ring::mean(far), {c.x + offset.x, c.y + offset.y, c.z + offset.z}, allowed);
}

TEST_P(FarRing, MeanOfManyPointsKeepsItsDigits) {
    // A circle of 100,000 points: summed in absolute coordinates, their mean
    // at 1e8 is off by over a hundred units in the offset's last place.
    std::vector<Point3> circle;
    for (int i = 0; i < 100000; ++i) circle.push_back(tilted(0.5 * std::cos(i * 6.28e-5), 0.5 * std::sin(i * 6.28e-5)));
    const Point3 c = Ring::mean(circle);
    expect_near(Ring::mean(moved(circle, offset)), {c.x + offset.x, c.y + offset.y, c.z + offset.z}, allowed);
}

TEST_P(FarRing, CollinearPointsHaveNoNormalAndThinOnesKeepTheirs) {
    // Rounding lifts the moved points off their line by about a unit in the
    // offset's last place, which is no area.
    std::vector<Point3> line;
    for (double t : {0.0, 1.0, 2.5, 1.7}) line.push_back({0.1 + 0.3 * t, 0.2 + 0.4 * t, 0.3 - 0.2 * t});
    EXPECT_FALSE(Ring::newell_normal(line));
    EXPECT_FALSE(Ring::newell_normal(moved(line, offset)));
    EXPECT_EQ(Ring::enclosed_area(moved(line, offset)), 0.0);
    const std::vector<Point3> thin = tilted_ring({{0, 0}, {1, 0}, {0.5, 1e-4}});
    EXPECT_TRUE(Ring::newell_normal(moved(thin, offset)));
    EXPECT_NEAR(Ring::enclosed_area(moved(thin, offset)), 0.5e-4, allowed);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarRing, ::testing::Values(1e4, 1e6, 1e8));

// An L of area 3/8 in the xy-plane, lifted onto the plane z = x + 2y: every
// coordinate and every product is a short binary fraction, so the sums are
// exact. Seen from above it runs counter-clockwise; its area vector is the
// projected area times (-1, -2, 1), and its area that times sqrt(6).
struct HandWorkedRing : ::testing::TestWithParam<Point3> {};

TEST_P(HandWorkedRing, AreaNormalAndMean) {
    std::vector<Point3> r;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.75, 0.0}, {0.75, 0.25}, {0.25, 0.25}, {0.25, 1.0}, {0.0, 1.0}})
        r.push_back({x, y, x + 2 * y});
    const Point3 at = GetParam();
    r = moved(r, at);
    EXPECT_EQ(Ring::newell_vector(r), (Point3{-0.75, -1.5, 0.75}));
    const double root6 = std::sqrt(6.0);
    const std::optional<Point3> n = Ring::newell_normal(r);
    ASSERT_TRUE(n);
    expect_near(*n, {-1 / root6, -2 / root6, 1 / root6}, 4e-16);
    EXPECT_NEAR(Ring::enclosed_area(r), 0.375 * root6, 1e-15);
    EXPECT_NEAR(Ring::signed_area(r, *n), 0.375 * root6, 1e-15);
    EXPECT_NEAR(Ring::signed_area(r, {-n->x, -n->y, -n->z}), -0.375 * root6, 1e-15);
    // The corners sum to (2, 2.5, 7).
    expect_near(Ring::mean(r), {at.x + 2.0 / 6, at.y + 2.5 / 6, at.z + 7.0 / 6}, 4e-15);
}

INSTANTIATE_TEST_SUITE_P(FirstPoint, HandWorkedRing,
                         ::testing::Values(Point3{0, 0, 0}, Point3{1, -2, 4}, Point3{-0.5, 0.25, 3}));

TEST(Ring, ThresholdsAreTheFixedOnesNearTheOrigin) {
    // A triangle of base 1 whose Newell vector is twice its area.
    auto triangle = [](double height) { return std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {0.5, height, 0}}; };
    EXPECT_TRUE(Ring::newell_normal(triangle(1.5e-10)));
    EXPECT_FALSE(Ring::newell_normal(triangle(0.5e-10)));
    EXPECT_EQ(Ring::zero_area_threshold(Ring::newell(triangle(0.5))), 1e-10);
    EXPECT_EQ(Ring::plane_slack(1.0, 10.0), 1e-10);
    // Far out they grow with the magnitude: a few units in its last place.
    EXPECT_EQ(Ring::plane_slack(1e8, 1.0), 1e8 * 0x1p-50);
    const Ring::NewellSum far = Ring::newell(moved(triangle(0.5), far_offset(1e8)));
    EXPECT_EQ(far.magnitude, 1e8 + 1.0);
    EXPECT_GT(Ring::zero_area_threshold(far), 1e-10);
    EXPECT_LT(Ring::zero_area_threshold(far), 1e-6);
}

TEST(Ring, InfiniteCoordinatesStillSumToInfinities) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::vector<Point3> r = {{kInf, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(Ring::mean(r).x, kInf);
    EXPECT_EQ(Ring::mean(r).y, 1.0 / 3.0);
    WeightedMean m({kInf, 0, 0});
    m.add({1, 2, 3}, 1.0);
    EXPECT_EQ(m.result(), (Point3{1, 2, 3}));
}

TEST(WeightedMean, RelativeToItsReference) {
    WeightedMean at_origin({0, 0, 0}), far({1e8, 0, 0});
    at_origin.add({0.1, 0.2, 0.3}, 2.0);
    at_origin.add({0.7, -0.2, 0.1}, 3.0);
    EXPECT_EQ(at_origin.result(),
              (Point3{(0.1 * 2.0 + 0.7 * 3.0) / 5.0, (0.2 * 2.0 + -0.2 * 3.0) / 5.0, (0.3 * 2.0 + 0.1 * 3.0) / 5.0}));
    far.add({1e8 + 0.5, 1, 2}, 1.0);
    far.add({1e8 + 1.0, 3, 4}, 1.0);
    EXPECT_EQ(far.result(), (Point3{1e8 + 0.75, 2, 3}));
    WeightedMean nothing({5, 5, 5});
    nothing.add({1, 1, 1}, 1e-11);
    EXPECT_EQ(nothing.result(), (Point3{0, 0, 0}));
}

}  // namespace

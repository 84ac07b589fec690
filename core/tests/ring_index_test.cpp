// The row index of rings answers every point exactly as the plain even-odd
// test of each ring does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geometry/ring_index.h"

using namespace vf;

namespace {

using Rings = std::vector<std::vector<Point3>>;

// The reference answer: the first ring is the outline and each later ring a hole. A point in the
// overlap of two holes is still outside, because the first hole that contains it ends the search;
// parity is never counted across rings. At least one ring must be given, as rings[0] is read
// unchecked.
bool plain_answer(const Ring::PlaneFrame& frame, const Rings& rings, std::pair<double, double> q) {
    if (!Ring::contains(frame, rings[0], q)) return false;
    for (std::size_t i = 1; i < rings.size(); ++i)
        if (Ring::contains(frame, rings[i], q)) return false;
    return true;
}

// Every query point, plus points exactly at the rings' vertex rows.
void expect_same_answers(const Rings& rings, std::vector<Point3> queries) {
    const Ring::PlaneFrame frame = Ring::PlaneFrame::make({0, 0, 0}, {0, 0, 1});
    const Ring::RingIndex index(frame, rings);
    for (const auto& ring : rings)
        for (const Point3& p : ring) {
            // A quarter step to either side keeps the vertex's y, so a comparison with that row
            // meets exact equality, which random points would hardly ever hit.
            queries.push_back(p);
            queries.push_back({p.x - 0.25, p.y, p.z});
            queries.push_back({p.x + 0.25, p.y, p.z});
        }
    for (const Point3& p : queries) {
        const auto q = frame.map(p);
        EXPECT_EQ(index.inside_first_and_no_other(q), plain_answer(frame, rings, q)) << p.x << ", " << p.y;
    }
}

// The angle grows evenly while only the radius is random, so with positive radii the outline is
// jagged but does not cross itself.
std::vector<Point3> star(std::mt19937& rng, std::size_t n, double cx, double cy, double r_lo, double r_hi) {
    std::uniform_real_distribution<double> radius(r_lo, r_hi);
    std::vector<Point3> out;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
        const double r = radius(rng);
        out.push_back({cx + r * std::cos(t), cy + r * std::sin(t), 0});
    }
    return out;
}

std::vector<Point3> random_points(std::mt19937& rng, std::size_t n, double extent) {
    std::uniform_real_distribution<double> at(-extent, extent);
    std::vector<Point3> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({at(rng), at(rng), 0});
    return out;
}

TEST(RingIndex, JaggedOutlinesWithOverlappingHoles) {
    std::mt19937 rng(5);
    for (std::size_t corners : {3u, 17u, 200u, 1000u}) {
        // The hole centres lie 1 apart and no corner is nearer than 1 to its own centre, so (1.5,
        // 1) is in both holes whatever the radii. The holes may also reach past the outline, whose
        // corners can come as close as 2 to the origin.
        Rings rings{star(rng, corners, 0, 0, 2, 10), star(rng, 40, 1, 1, 1, 3), star(rng, 40, 2, 1, 1, 3)};
        expect_same_answers(rings, random_points(rng, 3000, 11));
    }
}

TEST(RingIndex, TallEdgesAndFlatRings) {
    // A comb: every tooth spans the whole height, so rows are few.
    Rings comb{{}};
    for (int i = 0; i < 300; ++i) {
        comb[0].push_back({2.0 * i, 0, 0});
        comb[0].push_back({2.0 * i + 1, 0, 0});
        comb[0].push_back({2.0 * i + 1, 100, 0});
        comb[0].push_back({2.0 * i + 2, 100, 0});
    }
    comb[0].push_back({601, -1, 0});
    comb[0].push_back({0, -1, 0});
    std::mt19937 rng(9);
    std::vector<Point3> queries = random_points(rng, 2000, 600);
    // Folds x onto the comb's 0 to 600 and squeezes y from -600..600 to -70..170, so queries fall
    // between the teeth as well as above and below them.
    for (Point3& p : queries) p = {std::fabs(p.x), p.y / 5.0 + 50.0, 0};
    expect_same_answers(comb, queries);
    // All corners in one row: nothing is inside.
    expect_same_answers({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, random_points(rng, 100, 3));
}

TEST(RingIndex, NonFiniteCoordinates) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::mt19937 rng(13);
    // No answer is spelled out for this ring: the index only has to agree with the plain test,
    // also at queries made from the infinite and NaN corners themselves.
    Rings rings{{{0, 0, 0}, {4, 0, 0}, {kInf, 2, 0}, {4, 4, 0}, {kNaN, 3, 0}, {0, 4, 0}, {1, kInf, 0}}};
    expect_same_answers(rings, random_points(rng, 2000, 6));
    const Ring::PlaneFrame frame = Ring::PlaneFrame::make({0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(Ring::RingIndex(frame, rings).inside_first_and_no_other({kNaN, 1.0}));
    // A first ring without points must still build an index, and it holds nothing.
    EXPECT_FALSE(Ring::RingIndex(frame, {{}}).inside_first_and_no_other({0.0, 0.0}));
}

}  // namespace

// Joined rings split at the edges they walk there and back.
#include <gtest/gtest.h>

#include "boolean/slit_rings.h"

namespace vf {
namespace {

using Boolean::Loops;

// A unit square 0..3 and a point 4 off its corner 0, outside it.
const std::vector<Point3> kPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, -1, 0}};
constexpr Point3 kUp{0, 0, 1};

// Out from corner 0 to 4 and straight back, then to 1 and back (the zero
// area sliver of a far result, walked as its edges): no face. A spike on a
// ring that encloses something stays, where another face may touch it.
TEST(SlitRings, ARingOfSpikesAloneMakesNoFace) {
    EXPECT_TRUE(Boolean::faces_of_ring({0, 4, 0, 1}, kPoints, kUp).empty());
    EXPECT_TRUE(Boolean::faces_of_ring({4, 0, 1, 0}, kPoints, kUp).empty());
    EXPECT_TRUE(Boolean::faces_of_ring({0, 4, 2, 4, 0, 1}, kPoints, kUp).empty());
    EXPECT_EQ(Boolean::faces_of_ring({0, 4, 0, 1, 2, 3}, kPoints, kUp), (std::vector<Loops>{{{0, 4, 0, 1, 2, 3}}}));
}

TEST(SlitRings, ARingWithoutSlitOrSpikeIsOneFace) {
    EXPECT_EQ(Boolean::faces_of_ring({0, 1, 2, 3}, kPoints, kUp), (std::vector<Loops>{{{0, 1, 2, 3}}}));
}

}  // namespace
}  // namespace vf

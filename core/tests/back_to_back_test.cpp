// Faces lying back to back go in pairs; faces that only share corners, or
// walk them the same way round, stay.
#include <gtest/gtest.h>

#include "boolean/back_to_back.h"

namespace vf::Boolean {
namespace {

using Rings = std::vector<std::vector<std::uint32_t>>;

struct BackToBackCase {
    const char* name;
    Rings rings;
    std::vector<std::uint32_t> kept;
};

struct BackToBack : ::testing::TestWithParam<BackToBackCase> {};

TEST_P(BackToBack, KeepsAllButPairsWalkedBothWays) {
    EXPECT_EQ(without_back_to_back(GetParam().rings), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, BackToBack,
    ::testing::Values(BackToBackCase{"pair", {{0, 1, 2}, {5, 6, 7, 8}, {1, 0, 2}}, {1}},
                      BackToBackCase{"turned_start", {{4, 5, 6, 7}, {6, 5, 4, 7}}, {}},
                      BackToBackCase{"same_way_round", {{0, 1, 2}, {1, 2, 0}}, {0, 1}},
                      BackToBackCase{"other_order", {{0, 1, 2, 3}, {3, 1, 2, 0}}, {0, 1}},
                      BackToBackCase{"three_of_one_set", {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}}, {2}},
                      BackToBackCase{"none", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vf::Boolean

// The sequential union-find forest: which elements a union joins, the depth
// bound, and the partition against a plain relabelling oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "utilities/union_find.h"

using namespace vf;

namespace {

// Which elements share a root; which root a tree keeps is the forest's own
// business.
TEST(UnionFind, UniteJoinsTreesAndNothingElse) {
    UnionFind forest(6);
    auto together = [&](std::uint32_t a, std::uint32_t b) { return forest.find(a) == forest.find(b); };
    forest.unite(1, 2);
    EXPECT_TRUE(together(1, 2));
    EXPECT_FALSE(together(0, 1));
    forest.unite(3, 2);
    forest.unite(2, 3);  // already together
    EXPECT_TRUE(together(3, 1));
    EXPECT_FALSE(together(3, 4));
    forest.unite(0, 4);
    EXPECT_TRUE(together(0, 4));
    EXPECT_FALSE(together(0, 1));
    forest.unite(4, 3);
    for (std::uint32_t x = 1; x < 5; ++x) EXPECT_TRUE(together(0, x)) << x;
    EXPECT_FALSE(together(5, 0));
    EXPECT_EQ(forest.find(5), 5u);
}

// Union by rank keeps every element within log2(n) links of its root, however
// the unions come: a chain grown from either end, and pairs of equal trees
// merged level by level (the case that reaches the bound).
enum class Unions { ChainNewUnderOld, ChainOldUnderNew, PairsOfEqualTrees };

struct DepthBound : ::testing::TestWithParam<Unions> {};

TEST_P(DepthBound, NoElementIsMoreThanLog2NLinksDeep) {
    constexpr std::uint32_t levels = 20, n = 1u << levels;
    UnionFind forest(n);
    switch (GetParam()) {
        case Unions::ChainNewUnderOld:
            for (std::uint32_t i = 1; i < n; ++i) forest.unite(i - 1, i);
            break;
        case Unions::ChainOldUnderNew:
            for (std::uint32_t i = 1; i < n; ++i) forest.unite(i, i - 1);
            break;
        case Unions::PairsOfEqualTrees:
            for (std::uint32_t step = 1; step < n; step *= 2)
                for (std::uint32_t i = 0; i < n; i += 2 * step) forest.unite(i + step, i);
            break;
    }
    // Every 4093rd element and both ends: a forest that breaks the bound has a
    // chain as long as n, and a walk down each element of it would take hours.
    for (std::uint32_t x = 0; x < n; x += 4093) ASSERT_LE(forest.depth(x), levels) << x;
    ASSERT_LE(forest.depth(n - 1), levels);
    const std::uint32_t root = forest.find(0);
    EXPECT_EQ(forest.depth(root), 0u);
    for (std::uint32_t x : {1u, n / 2, n - 1}) EXPECT_EQ(forest.find(x), root) << x;
}

INSTANTIATE_TEST_SUITE_P(UnionFind, DepthBound,
                         ::testing::Values(Unions::ChainNewUnderOld, Unions::ChainOldUnderNew,
                                           Unions::PairsOfEqualTrees),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Unions::ChainNewUnderOld: return "ChainNewUnderOld";
                                 case Unions::ChainOldUnderNew: return "ChainOldUnderNew";
                                 default: return "PairsOfEqualTrees";
                             }
                         });

TEST(UnionFind, PartitionMatchesRelabelling) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        std::mt19937_64 rng(seed);
        const std::uint32_t n = 300;
        UnionFind forest(n);
        std::vector<std::uint32_t> label(n);
        for (std::uint32_t i = 0; i < n; ++i) label[i] = i;
        std::uniform_int_distribution<std::uint32_t> pick(0, n - 1);
        for (int step = 0; step < 250; ++step) {
            const std::uint32_t a = pick(rng), b = pick(rng);
            forest.unite(a, b);
            const std::uint32_t from = label[b], to = label[a];
            std::replace(label.begin(), label.end(), from, to);
        }
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j = 0; j < n; ++j)
                ASSERT_EQ(forest.find(i) == forest.find(j), label[i] == label[j]) << seed << ' ' << i << ' ' << j;
    }
}

}  // namespace

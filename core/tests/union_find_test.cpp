// The sequential union-find forest: which root wins a union, and the
// partition against a plain relabelling oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "utilities/union_find.h"

using namespace vf;

namespace {

TEST(UnionFind, UniteByRank) {
    UnionFind forest(5);
    forest.unite(1, 2);  // equal ranks: 2 goes under 1
    EXPECT_EQ(forest.find(2), 1u);
    forest.unite(3, 2);  // the lower rank goes under the higher
    EXPECT_EQ(forest.find(3), 1u);
    forest.unite(2, 3);  // already together
    EXPECT_EQ(forest.find(3), 1u);
    forest.unite(0, 4);
    forest.unite(4, 3);  // equal ranks again: 1's tree goes under 0
    for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(forest.find(x), 0u);
}

TEST(UnionFind, LongChainsAreFoundWithoutRecursion) {
    constexpr std::uint32_t n = 1'000'000;
    UnionFind forest(n);
    for (std::uint32_t i = 1; i < n; ++i) forest.unite(i, i - 1);
    const std::uint32_t root = forest.find(0);
    EXPECT_EQ(forest.find(n - 1), root);
    EXPECT_EQ(forest.find(n / 2), root);
}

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

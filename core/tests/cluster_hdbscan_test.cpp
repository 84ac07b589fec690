// The HDBSCAN method: its union-find forest, then labels on small fixtures.
#include <gtest/gtest.h>

#include "cluster/union_find.h"
#include "topology/types.h"

using namespace vf;

namespace {

TEST(UnionFind, FindCompressesPaths) {
    std::vector<std::uint32_t> parent{0, 0, 1, 2};
    EXPECT_EQ(Cluster::hdbscan::find(parent, 3), 0u);
    EXPECT_EQ(parent, (std::vector<std::uint32_t>{0, 0, 0, 0}));
    EXPECT_THROW(Cluster::hdbscan::find(parent, 4), KernelError);
    std::vector<std::uint32_t> cycle{1, 0};
    EXPECT_THROW(Cluster::hdbscan::find(cycle, 0), KernelError);
}

TEST(UnionFind, UniteByRank) {
    std::vector<std::uint32_t> parent = Cluster::hdbscan::singletons(5), rank(5, 0);
    Cluster::hdbscan::unite(parent, rank, 1, 2);  // equal ranks: 2 goes under 1
    EXPECT_EQ(parent[2], 1u);
    EXPECT_EQ(rank[1], 1u);
    Cluster::hdbscan::unite(parent, rank, 3, 2);  // the lower rank goes under the higher
    EXPECT_EQ(parent[3], 1u);
    Cluster::hdbscan::unite(parent, rank, 2, 3);  // already together
    EXPECT_EQ(rank[1], 1u);
    // Long chains are followed without recursion.
    std::vector<std::uint32_t> chain(1'000'000);
    for (std::uint32_t i = 0; i < chain.size(); ++i) chain[i] = i == 0 ? 0 : i - 1;
    EXPECT_EQ(Cluster::hdbscan::find(chain, 999'999), 0u);
}

}  // namespace

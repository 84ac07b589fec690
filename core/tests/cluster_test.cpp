// Clusters: gathering members of each kind, nesting and the centre of mass.
#include <gtest/gtest.h>

#include "store_fixture.h"
#include "topology/cluster.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Covers how clusters gather entities from direct members, from edges and from nested clusters,
// and the centre taken over the gathered vertices. Each test builds its entities in the fixture's
// store and compares whole result lists, so both order and the dropping of repeats are checked.
struct ClusterTest : StoreFixture {};

TEST_F(ClusterTest, ClusterCentreIsThePlainMeanOfItsVertices) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    // The second v[0] adds no weight; the sum (4, 4, 0) is divided by 3, not 4.
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {v[0], v[1], v[2], v[0]})),
              (Point3{4.0 / 3.0, 4.0 / 3.0, 0}));
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {})), (Point3{}));
}

TEST_F(ClusterTest, ClusterGathering) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle loop = s.add_edge(a, a);
    ClusterHandle c = s.add_cluster({AnyHandle(a), AnyHandle(loop)});
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
    EXPECT_EQ(Cluster::edges(s, c), (std::vector<EdgeHandle>{loop}));
    EXPECT_TRUE(Cluster::faces(s, c).empty());
    ClusterHandle twice = Cluster::by_vertices(s, {b, b});
    // The repeat of b survives in the member list and is dropped once vertices are gathered.
    EXPECT_EQ(Cluster::members(s, twice).size(), 2u);
    ClusterHandle nested = s.add_cluster({AnyHandle(twice), AnyHandle(c)});
    EXPECT_EQ(Cluster::vertices(s, nested), (std::vector<VertexHandle>{b, a}));
    EXPECT_TRUE(Cluster::members(s, Cluster::by_edges(s, {})).empty());
}

TEST_F(ClusterTest, DeeplyNestedClustersDoNotOverflow) {
    VertexHandle a = v(0);
    ClusterHandle c = Cluster::by_vertices(s, {a});
    // Each new cluster wraps the previous one, leaving a 200,000 levels below the last handle.
    for (int i = 0; i < 200000; ++i) c = s.add_cluster({AnyHandle(c)});
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
}

}  // namespace

// Graphs in the store: snapshots and located edge ends, construction, edits
// into new clusters, and the store-level queries that map positions back to
// the graph's own records.
#include <gtest/gtest.h>

#include "builders.h"
#include "graph/graph_connectivity.h"
#include "graph/graph_degree.h"
#include "graph/graph_distance.h"
#include "graph/graph_edit.h"
#include "graph/graph_store.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/vertex.h"
#include "topology/wire.h"

using namespace vf;
using namespace vf::testing;
using graph::kNone;

namespace {

struct GraphStoreTest : ::testing::Test {
    TopologyStore s;

    // A path a-b-c along x.
    GraphClusters path(std::vector<VertexHandle>& v) {
        v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        return GraphUtil::by_vertices_edges(s, v, {s.add_edge(v[0], v[1]), s.add_edge(v[1], v[2])});
    }
};

TEST_F(GraphStoreTest, SnapshotDropsRepeatsAndLocatesEndsByPosition) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1.0002, 0, 0}});
    VertexHandle outside = s.add_vertex(1.0001, 0, 0);  // not a graph vertex, near v[1]
    VertexHandle far = s.add_vertex(9, 9, 9);
    EdgeHandle e0 = s.add_edge(v[0], outside), e1 = s.add_edge(v[2], v[0]), e2 = s.add_edge(v[0], far);
    GraphClusters g = GraphUtil::by_vertices_edges(s, {v[0], v[1], v[0], v[2]}, {e0, e1, e0, e2});
    GraphUtil::LocatedGraph located = GraphUtil::read_located(s, g, 0.001);
    EXPECT_EQ(located.snapshot.vertices, v);
    EXPECT_EQ(located.snapshot.edges, (std::vector<EdgeHandle>{e0, e1, e2}));
    // Ends outside the vertex list are numbered from the vertex count on.
    EXPECT_EQ(located.snapshot.end_refs, (std::vector<std::uint32_t>{0, 3, 2, 0, 0, 4}));
    EXPECT_EQ(located.snapshot.end_position(1), (Point3{1.0001, 0, 0}));
    // v[2] lies within the tolerance of v[1], so it is located there.
    EXPECT_EQ(located.sources, (std::vector<std::uint32_t>{0, 1, 1}));
    EXPECT_EQ(located.ends, (std::vector<std::uint32_t>{0, 1, 1, 0, 0, kNone}));
    EXPECT_EQ(GraphUtil::adjacency_list(s, g, 0.001), (std::vector<std::vector<std::uint64_t>>{{1, 1}, {0, 0}, {}}));
    EXPECT_EQ(GraphUtil::order(s, g), 4u);
    EXPECT_EQ(GraphUtil::size(s, g), 4u);
}

TEST_F(GraphStoreTest, ByAdjacencyMatrixReadsTheUpperTriangleRowByRow) {
    GraphClusters g = GraphUtil::by_adjacency_matrix(s, {{0, 1, 0, 0}, {1, 0, -3}, {1, 1, 0, 1, 9}, {0}}, std::nullopt);
    std::vector<VertexHandle> v = GraphUtil::vertices(s, g);
    ASSERT_EQ(v.size(), 4u);
    std::vector<EdgeHandle> e = GraphUtil::edges(s, g);
    ASSERT_EQ(e.size(), 3u);  // (0,1), (1,2), (2,3)
    EXPECT_EQ(Edge::vertices(s, e[1]), std::make_pair(v[1], v[2]));
    EXPECT_EQ(Edge::vertices(s, e[2]), std::make_pair(v[2], v[3]));
    // Twelve generated vertices: ten per row.
    GraphClusters twelve = GraphUtil::by_adjacency_matrix(s, std::vector<std::vector<std::int32_t>>(12), std::nullopt);
    EXPECT_EQ(Vertex::point(s, GraphUtil::vertices(s, twelve)[11]), (Point3{1, 1, 0}));
    // Given vertices reuse the edges already made for them.
    GraphClusters again = GraphUtil::by_adjacency_matrix(s, {{0, 1}, {0, 0}}, std::vector<VertexHandle>{v[0], v[1]});
    EXPECT_EQ(GraphUtil::edges(s, again), (std::vector<EdgeHandle>{e[0]}));
}

TEST_F(GraphStoreTest, EditsMakeNewClustersAndLeaveTheGraph) {
    std::vector<VertexHandle> v;
    GraphClusters g = path(v);
    const std::size_t clusters = s.stats()[7];
    GraphClusters without_b = GraphUtil::remove_vertex(s, g, s.add_vertex(1.0005, 0, 0), 0.001);
    EXPECT_EQ(s.stats()[7], clusters + 2);
    EXPECT_EQ(GraphUtil::vertices(s, without_b), (std::vector<VertexHandle>{v[0], v[2]}));
    EXPECT_TRUE(GraphUtil::edges(s, without_b).empty());
    EXPECT_EQ(GraphUtil::vertices(s, g), v);  // unchanged
    // The reverse of an edge matches it.
    EdgeHandle reverse = s.add_edge(s.add_vertex(2, 0, 0), s.add_vertex(1, 0, 0));
    EXPECT_TRUE(GraphUtil::contains_edge(s, g, reverse, 0.001));
    EXPECT_EQ(GraphUtil::edges(s, GraphUtil::remove_edge(s, g, reverse, 0.001)).size(), 1u);
    EXPECT_FALSE(GraphUtil::contains_edge(s, g, reverse, 0.0));
    EXPECT_EQ(GraphUtil::nearest_vertex(s, g, s.add_vertex(1.6, 5, 0)), v[2]);
    EXPECT_EQ(GraphUtil::order(s, GraphUtil::add_vertex(s, g, v[0])), 4u);
}

TEST_F(GraphStoreTest, StaleHandlesAreRefusedBeforeAnythingIsAppended) {
    std::vector<VertexHandle> v;
    GraphClusters g = path(v);
    EdgeHandle e = GraphUtil::edges(s, g)[0];
    s.clear();
    VertexHandle fresh = s.add_vertex(0, 0, 0);
    GraphClusters live = GraphUtil::by_vertices_edges(s, {fresh}, {});
    const auto before = s.stats();
    EXPECT_THROW(GraphUtil::adjacency_list(s, g, 0.001), StaleHandleError);
    EXPECT_THROW(GraphUtil::by_vertices_edges(s, {fresh}, {e}), StaleHandleError);
    EXPECT_THROW(GraphUtil::add_edge(s, live, e), StaleHandleError);
    EXPECT_THROW(GraphUtil::add_vertex(s, live, v[2]), StaleHandleError);
    EXPECT_THROW(GraphUtil::by_adjacency_matrix(s, {{0, 1}, {0, 0}}, std::vector<VertexHandle>{fresh, v[1]}),
                 StaleHandleError);
    EXPECT_THROW(GraphUtil::contains_vertex(s, live, v[1], 0.001), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(GraphStoreTest, BridgesAreTheFirstEdgesMatchingTheirEndsPositions) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // A reversed copy of b-c at the same positions comes first in the edge list.
    VertexHandle c2 = s.add_vertex(2, 0, 0), b2 = s.add_vertex(1, 0, 0);
    EdgeHandle copy = s.add_edge(c2, b2);
    EdgeHandle ab = s.add_edge(v[0], v[1]), bc = s.add_edge(v[1], v[2]);
    GraphClusters g = GraphUtil::by_vertices_edges(s, v, {ab, bc});
    EXPECT_EQ(GraphUtil::bridges(s, g, 0.001), (std::vector<EdgeHandle>{bc, ab}));
    GraphClusters with_copy = GraphUtil::by_vertices_edges(s, v, {ab, copy, bc});
    // b-c has a parallel twin now: only a-b is a bridge.
    EXPECT_EQ(GraphUtil::bridges(s, with_copy, 0.001), (std::vector<EdgeHandle>{ab}));
    GraphClusters copy_only = GraphUtil::by_vertices_edges(s, v, {ab, copy});
    EXPECT_EQ(GraphUtil::bridges(s, copy_only, 0.001), (std::vector<EdgeHandle>{copy, ab}));
}

TEST_F(GraphStoreTest, BridgeEdgesMatchByPositionNotByWhereTheyWereLocated) {
    // Tolerance 0.5: the start of e1 (at 0.3) is located at x but lies near a
    // too, so e1 is the first edge matching the bridge a-b as well as x-b.
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {0.6, 0, 0}, {5, 0, 0}});
    EdgeHandle e1 = s.add_edge(s.add_vertex(0.3, 0, 0), v[2]);
    EdgeHandle e2 = s.add_edge(v[1], v[2]);
    GraphClusters g = GraphUtil::by_vertices_edges(s, v, {e1, e2});
    EXPECT_EQ(GraphUtil::adjacency_list(s, g, 0.5), (std::vector<std::vector<std::uint64_t>>{{2}, {2}, {0, 1}}));
    EXPECT_EQ(GraphUtil::bridges(s, g, 0.5), (std::vector<EdgeHandle>{e1, e1}));
}

TEST_F(GraphStoreTest, PathIsAWireThroughTheGraphsOwnVertices) {
    std::vector<VertexHandle> v;
    GraphClusters g = path(v);
    std::optional<WireHandle> w = GraphUtil::path(s, g, s.add_vertex(0, 0, 0.0001), v[2], 0.001);
    ASSERT_TRUE(w);
    EXPECT_EQ(Wire::vertices(s, *w), v);
    EXPECT_EQ(Wire::edges(s, *w), GraphUtil::edges(s, g));  // the shared edges are reused
    EXPECT_FALSE(GraphUtil::path(s, g, v[1], v[1], 0.001));
    EXPECT_EQ(GraphUtil::distance(s, g, v[1], v[1], 0.001), 0);
    EXPECT_EQ(GraphUtil::distance(s, g, v[0], v[2], 0.001), 2);
    EXPECT_EQ(GraphUtil::eccentricity(s, g, 0.001), (std::vector<std::int32_t>{2, 1, 2}));
    EXPECT_EQ(GraphUtil::diameter(s, g, 0.001), 2);
    EXPECT_EQ(GraphUtil::radius(s, g, -1.0), -1);
    EXPECT_EQ(GraphUtil::center(s, g, 0.001), (std::vector<VertexHandle>{v[1]}));
    EXPECT_EQ(GraphUtil::periphery(s, g, 0.001), (std::vector<VertexHandle>{v[0], v[2]}));
}

TEST_F(GraphStoreTest, CompleteNeedsEveryPairJoined) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EdgeHandle ab = s.add_edge(v[0], v[1]), bc = s.add_edge(v[1], v[2]), ca = s.add_edge(v[2], v[0]);
    EdgeHandle ab2 = s.add_edge(s.add_vertex(1, 0, 0), s.add_vertex(0, 0, 0));
    EXPECT_TRUE(GraphUtil::is_complete(s, GraphUtil::by_vertices_edges(s, v, {ab, bc, ca})));
    // Three edges, but two of them join the same pair.
    EXPECT_FALSE(GraphUtil::is_complete(s, GraphUtil::by_vertices_edges(s, v, {ab, ab2, bc})));
    EXPECT_TRUE(GraphUtil::is_complete(s, GraphUtil::by_vertices_edges(s, {v[0], v[0]}, {})));
    EXPECT_DOUBLE_EQ(GraphUtil::density(s, GraphUtil::by_vertices_edges(s, {v[0], v[0]}, {})), 0.0);
    EXPECT_DOUBLE_EQ(GraphUtil::density(s, GraphUtil::by_vertices_edges(s, v, {ab, ab2, bc})), 1.0);
}

}  // namespace

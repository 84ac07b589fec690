// Cluster records: constructors of each kind, member counts, highest
// dimension, gathering the members' entities (nested clusters included), the
// centre of mass and the bounding box of the gathered vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store_fixture.h"
#include "topology/cluster.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Checks what a cluster stores against what it gathers. The member list keeps order and repeats as
// given, while the entity queries walk down through members and nested clusters and return each
// entity once, in the order first met. The centre and bounding box are then taken over those
// gathered vertices. Every test builds its own entities in the fixture's store s, and handles made
// before a clear must be refused afterwards.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ClusterRecordTest : StoreFixture {};

TEST_F(ClusterRecordTest, ConstructorsKeepOrderAndRepeats) {
    CellHandle box_cell = box(s, {0, 0, 0}, 2.0);
    std::vector<FaceHandle> faces = Cell::faces(s, box_cell);
    ClusterHandle by_faces = Cluster::by_faces(s, {faces[1], faces[0], faces[1]});
    EXPECT_EQ(Cluster::members(s, by_faces),
              (std::vector<AnyHandle>{AnyHandle(faces[1]), AnyHandle(faces[0]), AnyHandle(faces[1])}));
    EXPECT_EQ(Cluster::size(s, by_faces), 3u);
    // The members 1, 0, 1 gather to 1, 0: the repeat is dropped and the first occurrence sets the
    // order.
    EXPECT_EQ(Cluster::faces(s, by_faces), (std::vector<FaceHandle>{faces[1], faces[0]}));
    ClusterHandle by_cells = Cluster::by_cells(s, {box_cell});
    EXPECT_EQ(Cluster::cells(s, by_cells), (std::vector<CellHandle>{box_cell}));
    // The faces of the box share corners, yet each of the 8 is returned once.
    EXPECT_EQ(Cluster::vertices(s, by_cells).size(), 8u);
    // The first three numbers are the minimum x, y, z and the last three the maximum.
    EXPECT_EQ(Cluster::bounding_box(s, by_cells), (BoundingBox{0, 0, 0, 2, 2, 2}));
    EXPECT_TRUE(Cluster::is_empty(s, Cluster::by_cells(s, {})));
    EXPECT_FALSE(Cluster::is_empty(s, by_faces));
}

TEST_F(ClusterRecordTest, HighestDimensionCountsSubClustersAsThree) {
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    EdgeHandle e = s.add_edge(a, b);
    WireHandle w = Wire::by_vertices(s, {a, b}, false);
    EXPECT_EQ(Cluster::highest_dimension(s, Cluster::by_vertices(s, {})), std::nullopt);
    EXPECT_EQ(Cluster::highest_dimension(s, Cluster::by_vertices(s, {a, b})), 0);
    EXPECT_EQ(Cluster::highest_dimension(s, s.add_cluster({AnyHandle(a), AnyHandle(w)})), 1);
    ClusterHandle empty = Cluster::by_edges(s, {});
    // The sub-cluster is empty, so the 3 comes from the member being a cluster and not from
    // anything inside it.
    EXPECT_EQ(Cluster::highest_dimension(s, s.add_cluster({AnyHandle(e), AnyHandle(empty)})), 3);
}

TEST_F(ClusterRecordTest, BoundingBoxPassesNaNOverFromTheStart) {
    std::vector<VertexHandle> v = vertices_at(s, {{kNaN, 1, 2}, {3, kNaN, -1}, {-4, 5, kNaN}});
    // Each axis skips its own NaN: x sees 3 and -4, y sees 1 and 5, z sees 2 and -1. The first
    // vertex has a NaN x, so a box simply started from it would keep that NaN.
    EXPECT_EQ(Cluster::bounding_box(s, Cluster::by_vertices(s, v)), (BoundingBox{-4, 1, -1, 3, 5, 2}));
    BoundingBox alone = Cluster::bounding_box(s, Cluster::by_vertices(s, {v[0]}));
    // With no number at all on the x axis, both its minimum and its maximum stay NaN.
    EXPECT_TRUE(std::isnan(alone[0]) && std::isnan(alone[3]));
    EXPECT_EQ(Cluster::bounding_box(s, Cluster::by_vertices(s, {})), (BoundingBox{}));
}

TEST_F(ClusterRecordTest, StaleHandlesAreRefused) {
    VertexHandle a = s.add_vertex(0, 0, 0);
    ClusterHandle c = Cluster::by_vertices(s, {a});
    s.clear();
    // With a vertex in the store again, the old handles have to be told apart from live ones, not
    // just found missing in an empty store.
    s.add_vertex(1, 1, 1);
    EXPECT_THROW(Cluster::size(s, c), StaleHandleError);
    EXPECT_THROW(Cluster::by_vertices(s, {a}), StaleHandleError);
    // The refused by_vertices call must leave no trace in the store.
    EXPECT_EQ(s.stats()[7], 0u);
}

TEST_F(ClusterRecordTest, ClusterCentreIsThePlainMeanOfItsVertices) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    // v[0] is listed twice but counts once: x is (0 + 2 + 2) / 3 = 4/3. Counting the repeat would
    // give 4/4 = 1.
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {v[0], v[1], v[2], v[0]})),
              (Point3{4.0 / 3.0, 4.0 / 3.0, 0}));
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {})), (Point3{}));
}

TEST_F(ClusterRecordTest, ClusterGathering) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle loop = s.add_edge(a, a);
    ClusterHandle c = s.add_cluster({AnyHandle(a), AnyHandle(loop)});
    // Vertex a is reached as a member and as both ends of the loop, and still appears once.
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
    EXPECT_EQ(Cluster::edges(s, c), (std::vector<EdgeHandle>{loop}));
    EXPECT_TRUE(Cluster::faces(s, c).empty());
    ClusterHandle twice = Cluster::by_vertices(s, {b, b});
    EXPECT_EQ(Cluster::members(s, twice).size(), 2u);
    ClusterHandle nested = s.add_cluster({AnyHandle(twice), AnyHandle(c)});
    // Gathering follows member order: twice comes first and gives b, then c gives a.
    EXPECT_EQ(Cluster::vertices(s, nested), (std::vector<VertexHandle>{b, a}));
    EXPECT_TRUE(Cluster::members(s, Cluster::by_edges(s, {})).empty());
}

TEST_F(ClusterRecordTest, DeeplyNestedClustersDoNotOverflow) {
    VertexHandle a = v(0);
    ClusterHandle c = Cluster::by_vertices(s, {a});
    // One call frame per level could exhaust the stack at this depth, so gathering must not
    // recurse through nested clusters.
    for (int i = 0; i < 200000; ++i) c = s.add_cluster({AnyHandle(c)});
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
}

}  // namespace

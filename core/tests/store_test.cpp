// The store and its writers: identifiers, parent lists and their duplicate
// rules, edge sharing, stale handles, clear and table growth.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "store_fixture.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct StoreTest : StoreFixture {};

TEST_F(StoreTest, IdentifiersIncreaseAcrossKindsAndIndicesStartAtZero) {
    TopologyId before = NEXT_ID.load();
    VertexHandle a = v(0), b = v(1), c = v(2);
    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    EXPECT_EQ(a.id, before);
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(c.index, 2u);
    std::vector<EdgeHandle> es = Wire::edges(s, w);
    ASSERT_EQ(es.size(), 3u);
    EXPECT_EQ(es[0].index, 0u);
    EXPECT_GT(es[0].id, c.id);
    EXPECT_LT(es[2].id, w.id);
    EXPECT_EQ(w.index, 0u);
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(Wire::is_closed(s, w));
}

TEST_F(StoreTest, HandleEquality) {
    EXPECT_FALSE((VertexHandle{1, 0} == VertexHandle{2, 0}));
    EXPECT_FALSE((AnyHandle(TopologyKind::Vertex, 5, 0) == AnyHandle(TopologyKind::Edge, 5, 0)));
    EXPECT_TRUE((AnyHandle(VertexHandle{5, 0}) == AnyHandle(TopologyKind::Vertex, 5, 0)));
}

TEST_F(StoreTest, EdgeSharingIsUnorderedAndKeepsFirstDirection) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle e1 = s.add_edge(a, b);
    EdgeHandle e2 = s.add_edge(b, a);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(Edge::start_vertex(s, e1), a);
    EdgeHandle loop1 = s.add_edge(a, a), loop2 = s.add_edge(a, a);
    EXPECT_EQ(loop1, loop2);
    EXPECT_EQ(Vertex::edges(s, a), (std::vector<EdgeHandle>{e1, loop1}));
    // Edges made without sharing never enter the map.
    EdgeHandle own = s.add_edge_no_share(a, b);
    EXPECT_FALSE(own == e1);
    EXPECT_EQ(s.add_edge(a, b), e1);
}

TEST_F(StoreTest, ParentListDuplicateRules) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    EdgeHandle ab = s.add_edge(a, b);
    WireHandle twice = s.add_wire({ab, ab}, {true, false}, false);
    EXPECT_EQ(Edge::wires(s, ab), (std::vector<WireHandle>{twice, twice}));
    WireHandle tri = Wire::by_vertices(s, {a, b, c}, true);
    FaceHandle f = s.add_face(tri, {tri});
    EXPECT_EQ(Wire::faces(s, tri), (std::vector<FaceHandle>{f, f}));
    EXPECT_EQ(Edge::faces(s, ab), (std::vector<FaceHandle>{f}));
    ShellHandle sh = s.add_shell({f, f}, true);
    EXPECT_EQ(Face::shells(s, f), (std::vector<ShellHandle>{sh, sh}));
    CellHandle cell = s.add_cell(sh, {sh});
    EXPECT_EQ(Face::cells(s, f), (std::vector<CellHandle>{cell}));
    EXPECT_EQ(Shell::cells(s, sh), (std::vector<CellHandle>{cell, cell}));
    EXPECT_EQ(Cell::faces(s, cell).size(), 4u);  // repeats kept
    EXPECT_EQ(Face::edges(s, f).size(), 6u);
    EXPECT_EQ(Shell::edges(s, sh).size(), 3u);
}

TEST_F(StoreTest, FiveEdgesAtOneVertexKeepOrder) {
    VertexHandle hub = v(0);
    std::vector<EdgeHandle> made;
    for (int i = 1; i <= 5; ++i) made.push_back(s.add_edge(hub, v(i)));
    EXPECT_EQ(Vertex::edges(s, hub), made);
    std::vector<VertexHandle> adj = Vertex::adjacent_vertices(s, hub);
    ASSERT_EQ(adj.size(), 5u);
    EXPECT_EQ(adj[4].index, 5u);
}

TEST_F(StoreTest, StaleAndForeignHandlesAreRefusedBeforeAnyAppend) {
    VertexHandle a = v(0), b = v(1);
    VertexHandle past_end{a.id, 2};
    EXPECT_THROW(Vertex::point(s, past_end), StaleHandleError);
    VertexHandle wrong_id{a.id + 100, a.index};
    EXPECT_THROW(Vertex::point(s, wrong_id), StaleHandleError);
    EXPECT_THROW(s.add_edge(a, wrong_id), StaleHandleError);
    EXPECT_THROW(s.add_edge_no_share(wrong_id, b), StaleHandleError);
    EXPECT_THROW(Wire::by_vertices(s, {a, b, wrong_id}, true), StaleHandleError);
    EXPECT_THROW(s.add_wire({EdgeHandle{999, 0}}, {true}, false), StaleHandleError);
    EXPECT_THROW(s.add_face(WireHandle{999, 0}, {}), StaleHandleError);
    EXPECT_THROW(s.add_shell({FaceHandle{999, 0}}, false), StaleHandleError);
    EXPECT_THROW(s.add_cell(ShellHandle{999, 0}, {}), StaleHandleError);
    EXPECT_THROW(s.add_cluster({AnyHandle(a), AnyHandle(TopologyKind::Face, 5, 0)}), StaleHandleError);
    auto stats = s.stats();
    EXPECT_EQ(stats, (std::array<std::size_t, 8>{2, 0, 0, 0, 0, 0, 0, 0}));
    try {
        Vertex::point(s, wrong_id);
    } catch (const StaleHandleError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Vertex handle is stale or foreign (index 0, id " + std::to_string(wrong_id.id) + ")");
    }
}

TEST_F(StoreTest, ClearRestartsIndicesButNotIdentifiers) {
    VertexHandle a = v(0), b = v(1);
    s.add_edge(a, b);
    s.clear();
    EXPECT_EQ(s.stats(), (std::array<std::size_t, 8>{}));
    EXPECT_THROW(Vertex::point(s, a), StaleHandleError);
    VertexHandle c = v(5), d = v(6);
    EXPECT_EQ(c.index, 0u);
    EXPECT_GT(c.id, b.id);
    EXPECT_THROW(Vertex::point(s, a), StaleHandleError);  // index in range again, id differs
    // The edge map was emptied: the same index pair gets a fresh edge.
    EdgeHandle e = s.add_edge(c, d);
    EXPECT_EQ(e.index, 0u);
    EXPECT_EQ(Edge::vertices(s, e), std::make_pair(c, d));
}

TEST(StoreConcurrency, SharedEdgesFromManyThreadsAreMadeOnce) {
    TopologyStore s;
    constexpr int kVertices = 200;
    std::vector<VertexHandle> vs;
    for (int i = 0; i < kVertices; ++i) vs.push_back(s.add_vertex(i, 0, 0));
    constexpr int kThreads = 8;
    std::vector<std::vector<EdgeHandle>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i + 1 < kVertices; ++i) {
                    // Alternate directions so both key orders race.
                    EdgeHandle e = (t + round) % 2 ? s.add_edge(vs[i], vs[i + 1]) : s.add_edge(vs[i + 1], vs[i]);
                    if (round == 0) got[t].push_back(e);
                    s.add_vertex(t, round, i);  // interleave writes of another table
                }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(s.stats()[1], static_cast<std::size_t>(kVertices - 1));
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]);
    for (int i = 1; i + 1 < kVertices; ++i) EXPECT_EQ(Vertex::edges(s, vs[i]).size(), 2u);
}

TEST(TableGrowth, WritersGrowTheirTablesGeometrically) {
    TopologyStore s;
    VertexHandle hub = s.add_vertex(0, 0, 0);
    std::set<std::size_t> edge_capacities, wire_capacities, face_capacities;
    for (int i = 0; i < 4000; ++i) {
        EdgeHandle e = s.add_edge(hub, s.add_vertex(i, 1, 0));
        WireHandle w = s.add_wire({e}, {true}, false);
        s.add_face(w, {});
        edge_capacities.insert(s.edges.records.capacity());
        wire_capacities.insert(s.wires.records.capacity());
        face_capacities.insert(s.faces.records.capacity());
    }
    // 4000 appends: a dozen reallocations when doubling, thousands one by one.
    EXPECT_LT(edge_capacities.size(), 16u);
    EXPECT_LT(wire_capacities.size(), 16u);
    EXPECT_LT(face_capacities.size(), 16u);
}

}  // namespace

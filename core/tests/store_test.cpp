// The store, its writers and queries: identifiers, parent lists and their
// duplicate rules, edge sharing, stale handles, clear.
#include <gtest/gtest.h>

#include <thread>

#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"

using namespace vf;

namespace {

struct StoreTest : ::testing::Test {
    TopologyStore s;
    VertexHandle v(double x, double y = 0, double z = 0) { return s.add_vertex(x, y, z); }
    // A unit box with shared edges: its six faces and eight vertices.
    std::vector<FaceHandle> box_faces() {
        VertexHandle p[8];
        for (int i = 0; i < 8; ++i) p[i] = v(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        std::vector<FaceHandle> out;
        for (auto& q : quads)
            out.push_back(s.add_face(Wire::by_vertices(s, {p[q[0]], p[q[1]], p[q[2]], p[q[3]]}, true), {}));
        return out;
    }
};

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

TEST_F(StoreTest, ReusedEdgeGetsFalseFlag) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    EdgeHandle ba = s.add_edge(b, a);
    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    EXPECT_EQ(Wire::edges(s, w)[0], ba);
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{a, b, c}));
}

TEST_F(StoreTest, TwoVertexWireIsOpenWhateverCloseSays) {
    VertexHandle a = v(0), b = v(1);
    WireHandle w = Wire::by_vertices(s, {a, b}, true);
    EXPECT_FALSE(Wire::is_closed(s, w));
    EXPECT_EQ(Wire::edges(s, w).size(), 1u);
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{a, b}));
}

TEST_F(StoreTest, TooFewVerticesRefusedWithoutRecords) {
    VertexHandle a = v(0);
    EXPECT_THROW(Wire::by_vertices(s, {a}, true), KernelError);
    EXPECT_THROW(Wire::by_vertices(s, {}, false), KernelError);
    auto stats = s.stats();
    EXPECT_EQ(stats[1], 0u);
    EXPECT_EQ(stats[2], 0u);
}

TEST_F(StoreTest, WireByEdgesWorksOutFlagsAndClosure) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    EdgeHandle ab = s.add_edge(a, b), cb = s.add_edge(c, b), ca = s.add_edge(c, a);
    WireHandle w = Wire::by_edges(s, {ab, cb, ca});
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Wire::is_closed(s, w));
    EdgeHandle bc = cb;
    WireHandle open = Wire::by_edges(s, {ab, bc});
    EXPECT_FALSE(Wire::is_closed(s, open));
    WireHandle empty = Wire::by_edges(s, {});
    EXPECT_TRUE(Wire::vertices(s, empty).empty());
    EXPECT_FALSE(Wire::is_closed(s, empty));
    WireHandle single = Wire::by_edges(s, {ab});
    EXPECT_EQ(Wire::orientations(s, single), (std::vector<bool>{true}));
}

TEST_F(StoreTest, ReverseKeepsEdgesAndNegatesFlags) {
    VertexHandle a = v(0), b = v(1), c = v(0, 1);
    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    std::size_t edges_before = s.stats()[1];
    WireHandle r = Wire::reverse(s, w);
    std::vector<EdgeHandle> fwd = Wire::edges(s, w), back = Wire::edges(s, r);
    EXPECT_EQ(back, (std::vector<EdgeHandle>{fwd[2], fwd[1], fwd[0]}));
    EXPECT_EQ(Wire::orientations(s, r), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Wire::is_closed(s, r));
    EXPECT_EQ(s.stats()[1], edges_before);
    EXPECT_EQ(Edge::wires(s, fwd[0]), (std::vector<WireHandle>{w, r}));
    EXPECT_EQ(Wire::vertices(s, r), (std::vector<VertexHandle>{a, c, b}));
}

TEST_F(StoreTest, OpenWireVerticesFollowFlags) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle ab = s.add_edge(a, b);
    WireHandle w = s.add_wire({ab}, {false}, false);
    EXPECT_EQ(Wire::vertices(s, w), (std::vector<VertexHandle>{b, a}));
    // A missing flag reads as true.
    VertexHandle c = v(2);
    EdgeHandle bc = s.add_edge(b, c);
    WireHandle short_flags = s.add_wire({ab, bc}, {true}, false);
    EXPECT_EQ(Wire::vertices(s, short_flags), (std::vector<VertexHandle>{a, b, c}));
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

TEST_F(StoreTest, ShellClosure) {
    std::vector<FaceHandle> faces = box_faces();
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, faces)));
    std::vector<FaceHandle> five(faces.begin(), faces.begin() + 5);
    EXPECT_FALSE(Shell::is_closed(s, Shell::by_faces(s, five)));
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, {})));
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, {faces[0], faces[0]})));
}

TEST_F(StoreTest, FlattenedListsDropRepeatsKeepingFirst) {
    std::vector<FaceHandle> faces = box_faces();
    ShellHandle sh = Shell::by_faces(s, faces);
    CellHandle c = s.add_cell(sh, {});
    EXPECT_EQ(Cell::vertices(s, c).size(), 8u);
    EXPECT_EQ(Cell::edges(s, c).size(), 12u);
    EXPECT_EQ(Cell::wires(s, c).size(), 6u);
    EXPECT_EQ(Cell::vertices(s, c)[0].index, 0u);
    CellComplexHandle cc = s.add_cell_complex({c, c});
    EXPECT_EQ(CellComplex::faces(s, cc).size(), 6u);
    EXPECT_EQ(Cell::cell_complexes(s, c), (std::vector<CellComplexHandle>{cc, cc}));
    for (FaceHandle f : faces) EXPECT_EQ(Face::cells(s, f), (std::vector<CellHandle>{c}));
}

TEST_F(StoreTest, FlipReversesRingsWithoutNewEdges) {
    VertexHandle p[8];
    for (int i = 0; i < 4; ++i) p[i] = v(i == 1 || i == 2 ? 4 : 0, i >= 2 ? 4 : 0);
    for (int i = 0; i < 4; ++i) p[4 + i] = v(i == 1 || i == 2 ? 3 : 1, i >= 2 ? 3 : 1);
    WireHandle outer = Wire::by_vertices(s, {p[0], p[1], p[2], p[3]}, true);
    WireHandle hole = Wire::by_vertices(s, {p[4], p[5], p[6], p[7]}, true);
    FaceHandle f = s.add_face(outer, {hole});
    auto before = s.stats();
    FaceHandle g = Face::flip(s, f);
    auto after = s.stats();
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2] + 2);
    EXPECT_EQ(after[3], before[3] + 1);
    std::vector<EdgeHandle> oe = Wire::edges(s, outer), fe = Wire::edges(s, Face::outer_wire(s, g));
    EXPECT_EQ(fe, (std::vector<EdgeHandle>{oe[3], oe[2], oe[1], oe[0]}));
    EXPECT_EQ(Face::vertices(s, f).size(), 8u);
}

TEST_F(StoreTest, ClusterGathering) {
    VertexHandle a = v(0), b = v(1);
    EdgeHandle loop = s.add_edge(a, a);
    ClusterHandle c = s.add_cluster({AnyHandle(a), AnyHandle(loop)});
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
    EXPECT_EQ(Cluster::edges(s, c), (std::vector<EdgeHandle>{loop}));
    EXPECT_TRUE(Cluster::faces(s, c).empty());
    ClusterHandle twice = Cluster::by_vertices(s, {b, b});
    EXPECT_EQ(Cluster::members(s, twice).size(), 2u);
    ClusterHandle nested = s.add_cluster({AnyHandle(twice), AnyHandle(c)});
    EXPECT_EQ(Cluster::vertices(s, nested), (std::vector<VertexHandle>{b, a}));
    EXPECT_TRUE(Cluster::members(s, Cluster::by_edges(s, {})).empty());
}

TEST_F(StoreTest, DeeplyNestedClustersDoNotOverflow) {
    VertexHandle a = v(0);
    ClusterHandle c = Cluster::by_vertices(s, {a});
    for (int i = 0; i < 200000; ++i) c = s.add_cluster({AnyHandle(c)});
    EXPECT_EQ(Cluster::vertices(s, c), (std::vector<VertexHandle>{a}));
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

}  // namespace

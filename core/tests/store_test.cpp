// The store and its writers: identifiers, parent lists and their duplicate
// rules, edge sharing, stale handles, clear and table growth.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "store_fixture.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "topology/write_plan.h"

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

    // The same rules for a plan large enough for the plan writer, whose
    // faces each reach the edges twice, one face after another.
    WritePlan p;
    std::vector<FaceRef> planned;
    for (int i = 0; i < 300; ++i) planned.push_back(p.face(WireRef::existing(tri), std::vector{WireRef::existing(tri)}));
    p.shell(planned, false);
    const Written w = write(s, std::move(p));
    std::vector<FaceHandle> expected{f};
    expected.insert(expected.end(), w.faces.begin(), w.faces.end());
    EXPECT_EQ(Edge::faces(s, ab), expected);
    EXPECT_EQ(Wire::faces(s, tri).size(), 2u + 2 * 300);
    EXPECT_EQ(Face::shells(s, w.faces[7]), (std::vector<ShellHandle>{w.shells[0]}));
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

// A vertex with more edges than are scanned in its list: every pair still
// finds its one edge, from either end, whichever vertex is the lower, with
// unshared edges and loops mixed in, one at a time or in a batch.
TEST_F(StoreTest, CrowdedVerticesShareEveryEdge) {
    std::vector<VertexHandle> low, high;
    for (int i = 0; i < 30; ++i) low.push_back(v(i, 0));
    VertexHandle hub = v(0, 1);
    for (int i = 0; i < 30; ++i) high.push_back(v(i, 2));
    std::vector<EdgeHandle> made;
    for (int i = 0; i < 30; ++i) {
        made.push_back(s.add_edge(hub, high[i]));  // hub is the lower vertex
        made.push_back(s.add_edge(low[i], hub));   // hub is the higher vertex
        if (i % 7 == 0) s.add_edge_no_share(hub, high[i]);
        if (i == 12) made.push_back(s.add_edge(hub, hub));
    }
    const std::size_t edges_made = s.stats()[1];
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(s.add_edge(high[i], hub), made[2 * i + (i > 12)]);
        EXPECT_EQ(s.add_edge(hub, low[i]), made[2 * i + 1 + (i > 12)]);
    }
    EXPECT_EQ(s.add_edge(hub, hub), made[26]);
    std::vector<std::pair<VertexHandle, VertexHandle>> pairs;
    for (int i = 29; i >= 0; --i) pairs.push_back({high[i], hub});
    pairs.push_back({high[0], high[1]});  // new, then found again in the same batch
    pairs.push_back({high[1], high[0]});
    const std::vector<EdgeHandle> batch = s.add_edges(pairs);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(batch[29 - i], made[2 * i + (i > 12)]);
    EXPECT_EQ(batch[30], batch[31]);
    EXPECT_EQ(s.stats()[1], edges_made + 1);
}

// A long batch (sorted for its repeats rather than looked up one by one)
// shares edges as the same pairs added one at a time do: one edge per
// unordered pair, made in the order the pairs first come, and an edge that
// exists already is found.
TEST_F(StoreTest, LongBatchesShareEdgesAsSingleAddsDo) {
    TopologyStore one;
    std::vector<VertexHandle> here, there;
    for (int i = 0; i < 150; ++i) here.push_back(v(i)), there.push_back(one.add_vertex(i, 0, 0));
    const EdgeHandle before = s.add_edge(here[3], here[7]);
    one.add_edge(there[3], there[7]);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 149);
    std::vector<std::pair<VertexHandle, VertexHandle>> pairs;
    std::vector<EdgeHandle> single;
    for (int i = 0; i < 20000; ++i) {
        const int a = pick(rng), b = i % 97 == 0 ? a : pick(rng);  // some loops
        pairs.push_back({here[a], here[b]});
        single.push_back(one.add_edge(there[a], there[b]));
    }
    pairs.push_back({here[7], here[3]});
    single.push_back(one.add_edge(there[7], there[3]));
    const std::vector<EdgeHandle> batch = s.add_edges(pairs);
    ASSERT_EQ(batch.size(), single.size());
    for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i].index, single[i].index) << i;
    EXPECT_EQ(batch.back(), before);
    EXPECT_EQ(s.stats()[1], one.stats()[1]);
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
    // Sharing was emptied: the same index pair gets a fresh edge.
    EdgeHandle e = s.add_edge(c, d);
    EXPECT_EQ(e.index, 0u);
    EXPECT_EQ(Edge::vertices(s, e), std::make_pair(c, d));
}

// What roll_back must restore: every parent list of the records, and what
// edge sharing finds, as one comparable value.
std::vector<std::vector<std::uint64_t>> links_of(const TopologyStore& s) {
    std::vector<std::vector<std::uint64_t>> out;
    auto ids = [&](const auto& list) {
        std::vector<std::uint64_t> row;
        for (const auto& h : list) row.push_back(h.id);
        out.push_back(row);
    };
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) { ids(r.edges); });
    for_each_record<TopologyKind::Edge>(s, [&](const EdgeRecord& r) { ids(r.wires), ids(r.faces); });
    for_each_record<TopologyKind::Wire>(s, [&](const WireRecord& r) { ids(r.faces); });
    for_each_record<TopologyKind::Face>(s, [&](const FaceRecord& r) { ids(r.shells), ids(r.cells); });
    for_each_record<TopologyKind::Shell>(s, [&](const ShellRecord& r) { ids(r.cells); });
    for_each_record<TopologyKind::Cell>(s, [&](const CellRecord& r) { ids(r.cell_complexes); });
    return out;
}

// Old records for roll back to keep: a hub vertex crowded with shared edges
// to ten of twelve spokes.
class RollBackTest : public StoreTest {
protected:
    VertexHandle hub;
    std::vector<VertexHandle> spokes;

    void make_hub() {
        hub = v(5, 5, 5);
        for (int i = 0; i < 12; ++i) spokes.push_back(v(i, 9));
        for (int i = 0; i < 10; ++i) s.add_edge(hub, spokes[i]);
    }
};

TEST_F(RollBackTest, RemovesNewRecordsAndTheirLinksToOlderOnes) {
    // Old records: a box cell and the hub.
    std::vector<FaceHandle> box = unit_box_faces();
    const CellHandle cell = s.add_cell(Shell::by_faces(s, box), {});
    make_hub();
    const auto stats = s.stats();
    const auto links = links_of(s);

    // New records that link into old ones at every level.
    const TopologyId first = NEXT_ID.load();
    s.add_edge(hub, spokes[10]);  // filed among the crowded edges
    s.add_edge(spokes[11], hub);
    s.add_face(Face::wires(s, box[0])[0], {});                  // an old wire gains a face
    s.add_wire(Face::edges(s, box[1]), {true, true, true, true}, true);  // old edges gain a wire
    const ShellHandle shell = Shell::by_faces(s, box);           // old faces gain a shell ...
    const CellHandle twin = s.add_cell(shell, {});               // ... and a cell
    CellComplex::by_cells(s, {cell, twin});                      // old cells gain a complex
    s.add_cluster({AnyHandle(hub)});
    quad(v(0, 0, 7), v(1, 0, 7), v(1, 1, 7), v(0, 1, 7));        // wholly new
    ASSERT_NE(s.stats(), stats);

    s.roll_back(first, true);
    EXPECT_EQ(s.stats(), stats);
    EXPECT_EQ(links_of(s), links);
    // Sharing finds no removed edge: the pairs get fresh edges, at the next places.
    const EdgeHandle again = s.add_edge(spokes[10], hub);
    EXPECT_EQ(again.index, stats[1]);
    EXPECT_EQ(s.add_edge(hub, spokes[11]).index, stats[1] + 1);
    EXPECT_EQ(s.add_edge(hub, spokes[10]), again);
}

TEST_F(RollBackTest, OfTensOfThousandsOfRecordsUnlinksWhereverTheyReachOlderOnes) {
    // Enough new records that they are looked at and destroyed in pieces:
    // most reach only new records, a few ranges reach the old hub and box.
    std::vector<FaceHandle> box = unit_box_faces();
    make_hub();
    const auto stats = s.stats();
    const auto links = links_of(s);

    const TopologyId first = NEXT_ID.load();
    constexpr int kNew = 40000;
    std::vector<Point3> points;
    for (int i = 0; i < kNew; ++i) points.push_back({double(i), 20, 0});
    const std::vector<VertexHandle> fresh = s.add_vertices(points);
    std::vector<std::pair<VertexHandle, VertexHandle>> ends;
    for (int i = 0; i + 1 < kNew; ++i) {
        ends.emplace_back(fresh[i], fresh[i + 1]);
        if (i == 17000 || i == kNew - 2) ends.emplace_back(fresh[i], hub);  // crowded at the hub
        if (i == 29000) ends.emplace_back(spokes[11], spokes[10]);
    }
    s.add_edges(ends);
    s.add_wire(Face::edges(s, box[1]), {true, true, true, true}, true);
    ASSERT_GT(s.stats()[1], stats[1] + kNew);

    s.roll_back(first, false);
    EXPECT_EQ(s.stats(), stats);
    EXPECT_EQ(links_of(s), links);
    // Sharing finds no removed edge.
    EXPECT_EQ(s.add_edge(hub, v(1, 2, 3)).index, stats[1]);
    EXPECT_EQ(s.add_edge(spokes[10], spokes[11]).index, stats[1] + 1);
}

TEST_F(StoreTest, ViewsTakeTheirLocksInTheStoresOrder) {
    if (!kLockOrderChecked) GTEST_SKIP() << "lock order checks are off in this build";
    const FaceHandle f = quad(v(0), v(1), v(1, 1), v(0, 1));
    {
        // Named in any order, a view locks from the top down; lower kinds may
        // follow while it lives.
        ReadView<TopologyKind::Wire, TopologyKind::Face> faces_and_wires(s);
        ReadView<TopologyKind::Edge> edges(s);
        EXPECT_EQ(faces_and_wires.at(f).id, f.id);
    }
    {
        ReadView<TopologyKind::Wire> wires(s);
        EXPECT_THROW(ReadView<TopologyKind::Face>{s}, LockOrderError);  // a kind above one held
        EXPECT_THROW(ReadView<TopologyKind::Wire>{s}, LockOrderError);  // the same kind again
        EXPECT_THROW(s.add_wire({}, {}, false), LockOrderError);        // a writer of a kind held
    }
    // Refused views took nothing: the locks are free again.
    EXPECT_NO_THROW(s.add_edge(v(3), v(4)));
}

TEST_F(StoreTest, CachesAreFilledUnderASharedView) {
    const FaceHandle f = quad(v(0), v(1), v(1, 1), v(0, 1));
    ViewBelow<TopologyKind::Face> view(s);
    // A reader fills the cache while another holds the table shared.
    std::thread other([&] { expect_point(Face::normal(s, f), {0, 0, 1}); });
    other.join();
    EXPECT_TRUE(view.at(f).normal_cache.has_value());
}

TEST_F(RollBackTest, WithNothingNewChangesNothing) {
    quad(v(0), v(1), v(1, 1), v(0, 1));
    const auto stats = s.stats();
    const auto links = links_of(s);
    s.roll_back(NEXT_ID.load(), false);
    EXPECT_EQ(s.stats(), stats);
    EXPECT_EQ(links_of(s), links);
}

TEST_F(StoreTest, ReserveMakesRoomWithoutRecords) {
    s.reserve({1000, 2000, 10, 10, 1, 1, 1, 1});
    EXPECT_EQ(s.stats(), (RecordCounts{}));
    EXPECT_GE(s.capacities()[0], 1000u);
    EXPECT_GE(s.capacities()[1], 2000u);
    // Room for more than memory can hold is refused whole, the room as it was.
    const std::size_t vertex_room = s.capacities()[0];
    EXPECT_THROW(s.reserve({1000, std::size_t{1} << 40, 0, 0, 0, 0, 0, 0}), std::bad_alloc);
    EXPECT_EQ(s.stats(), (RecordCounts{}));
    EXPECT_LE(s.capacities()[0], vertex_room);
    v(1);  // and the store still works
    EXPECT_EQ(s.stats()[0], 1u);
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

TEST(StoreConcurrency, BatchesAtACrowdedVertexMakeEachEdgeOnce) {
    TopologyStore s;
    constexpr int kSpokes = 100;
    const VertexHandle hub = s.add_vertex(0, 0, 0);
    std::vector<VertexHandle> spokes;
    for (int i = 0; i < kSpokes; ++i) spokes.push_back(s.add_vertex(i, 1, 0));
    constexpr int kThreads = 8;
    std::vector<std::vector<EdgeHandle>> got(kThreads, std::vector<EdgeHandle>(kSpokes));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts at another spoke, in batches of ten.
            for (int b = 0; b < kSpokes; b += 10) {
                std::vector<std::pair<VertexHandle, VertexHandle>> pairs;
                for (int i = b; i < b + 10; ++i) {
                    const VertexHandle spoke = spokes[(i + 13 * t) % kSpokes];
                    pairs.push_back(t % 2 ? std::pair{spoke, hub} : std::pair{hub, spoke});
                }
                const std::vector<EdgeHandle> made = s.add_edges(pairs);
                for (int i = b; i < b + 10; ++i) got[t][(i + 13 * t) % kSpokes] = made[i - b];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(s.stats()[1], static_cast<std::size_t>(kSpokes));
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]);
    EXPECT_EQ(Vertex::edges(s, hub).size(), static_cast<std::size_t>(kSpokes));
}

TEST(TableGrowth, WritersGrowTheirTablesGeometrically) {
    TopologyStore s;
    VertexHandle hub = s.add_vertex(0, 0, 0);
    std::set<std::size_t> edge_capacities, wire_capacities, face_capacities;
    for (int i = 0; i < 4000; ++i) {
        EdgeHandle e = s.add_edge(hub, s.add_vertex(i, 1, 0));
        WireHandle w = s.add_wire({e}, {true}, false);
        s.add_face(w, {});
        edge_capacities.insert(s.capacities()[1]);
        wire_capacities.insert(s.capacities()[2]);
        face_capacities.insert(s.capacities()[3]);
    }
    // 4000 appends: a dozen reallocations when doubling, thousands one by one.
    EXPECT_LT(edge_capacities.size(), 16u);
    EXPECT_LT(wire_capacities.size(), 16u);
    EXPECT_LT(face_capacities.size(), 16u);
}

}  // namespace

// Closing a wire with one more edge, and splitting it into one-edge wires.
#include <gtest/gtest.h>

#include "builders.h"
#include "shape_test_util.h"
#include "topology/edge.h"
#include "topology/wire_edits.h"

using namespace vf;
using namespace vf::test;

namespace {

struct EditTest : ::testing::Test {
    TopologyStore s;
    // Built from s in its initialiser, so s has to stay declared before it: members are
    // initialised in the order of declaration.
    std::vector<VertexHandle> v = vf::testing::vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
};

TEST_F(EditTest, CloseAddsTheEdgeFromTheEndBackToTheStart) {
    const WireHandle open = Wire::by_vertices(s, {v[0], v[1], v[2]}, false);
    const Counts before = s.stats();
    const WireHandle closed = Wire::close(s, open);
    // The counts are vertices, edges and wires. Closing makes one edge and a new wire over the
    // existing vertices; the open wire keeps its own record and stays open, as checked below.
    EXPECT_EQ(delta(before, s.stats()), counts(0, 1, 1));
    EXPECT_TRUE(Wire::is_closed(s, closed));
    EXPECT_FALSE(Wire::is_closed(s, open));
    EXPECT_EQ(Wire::vertices(s, closed), (std::vector<VertexHandle>{v[0], v[1], v[2]}));
    EXPECT_EQ(Edge::vertices(s, Wire::edges(s, closed)[2]), std::make_pair(v[2], v[0]));
    EXPECT_TRUE(Wire::is_manifold(s, closed));
}

// The closing step from v[1] to v[0] finds the edge already stored between them, so only a wire is
// added. That edge appears twice in the walk, the second time against its stored direction, hence
// the orientations true and false.
TEST_F(EditTest, CloseOfOneEdgeWalksItThereAndBack) {
    const WireHandle open = Wire::by_vertices(s, {v[0], v[1]}, false);
    const Counts before = s.stats();
    const WireHandle closed = Wire::close(s, open);
    EXPECT_EQ(delta(before, s.stats()), counts(0, 0, 1));  // the edge a-b is shared
    const std::vector<EdgeHandle> e = Wire::edges(s, closed);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], e[1]);
    EXPECT_EQ(Wire::orientations(s, closed), (std::vector<bool>{true, false}));
    EXPECT_TRUE(Wire::is_closed(s, closed));
}

TEST_F(EditTest, CloseOfAWireBackAtItsStartAddsALoopEdge) {
    const WireHandle open = Wire::by_edges(s, {s.add_edge(v[0], v[1]), s.add_edge(v[1], v[2]), s.add_edge(v[2], v[0])});
    ASSERT_TRUE(Wire::is_closed(s, open));  // by_edges sees the walk return
    // by_edges sets the closed flag itself when the walk returns to its start, so the wire is
    // added directly with the flag off. Close goes by this flag and not by the end vertices, and
    // so it adds an edge from v[0] to v[0].
    const WireHandle flagged_open = s.add_wire(Wire::edges(s, open), Wire::orientations(s, open), false);
    const WireHandle closed = Wire::close(s, flagged_open);
    EXPECT_EQ(Edge::vertices(s, Wire::edges(s, closed).back()), std::make_pair(v[0], v[0]));
}

TEST_F(EditTest, CloseFollowsTheWalkOfAReversedWire) {
    const WireHandle back = Wire::reverse(s, Wire::by_vertices(s, {v[0], v[1], v[2]}, false));
    // The closing edge must join the ends of the walk, not those of the stored edges. Taken from
    // the unreversed order it would run v[2] -> v[0] instead.
    const WireHandle closed = Wire::close(s, back);  // walked c -> b -> a, closed by a -> c
    EXPECT_EQ(Wire::vertices(s, closed), (std::vector<VertexHandle>{v[2], v[1], v[0]}));
    EXPECT_EQ(Edge::vertices(s, Wire::edges(s, closed).back()), std::make_pair(v[0], v[2]));
    EXPECT_TRUE(Wire::is_manifold(s, closed));
}

// Nothing needs closing in either case, so the same handle comes back and the counts stay as they
// were. A caller can't rely on getting a new wire.
TEST_F(EditTest, CloseOfAClosedOrEmptyWireIsTheWireItself) {
    const WireHandle ring = Wire::by_vertices(s, v, true);
    const WireHandle empty = Wire::by_edges(s, {});
    const Counts before = s.stats();
    EXPECT_EQ(Wire::close(s, ring), ring);
    EXPECT_EQ(Wire::close(s, empty), empty);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(EditTest, SplitGivesOneOpenWirePerEdgeWalkedAsBefore) {
    const WireHandle ring = Wire::by_vertices(s, v, true);
    const Counts before = s.stats();
    const std::vector<WireHandle> parts = Wire::split(s, Wire::reverse(s, ring));
    // One of the five wires is the reversed ring, made inside the call, and four are the pieces.
    // No edge is added because the pieces share those of the ring.
    EXPECT_EQ(delta(before, s.stats()), counts(0, 0, 5));
    ASSERT_EQ(parts.size(), 4u);
    // The reversed ring walks a, d, c, b: its first piece runs a -> d.
    EXPECT_EQ(Wire::vertices(s, parts[0]), (std::vector<VertexHandle>{v[0], v[3]}));
    // A piece stays open with a single edge, even though the wire it came from was closed.
    for (WireHandle p : parts) {
        EXPECT_FALSE(Wire::is_closed(s, p));
        EXPECT_EQ(Wire::edges(s, p).size(), 1u);
    }
    EXPECT_TRUE(Wire::split(s, Wire::by_edges(s, {})).empty());
}

// The index is valid and the id is not. Equal counts afterwards show that the handle is checked
// before anything is stored, so a refused call leaves no half-made records.
TEST_F(EditTest, StaleWiresAreRefusedBeforeAnyRecord) {
    const WireHandle w = Wire::by_vertices(s, {v[0], v[1], v[2]}, false);
    const WireHandle gone{w.id + 99, w.index};
    const Counts before = s.stats();
    EXPECT_THROW(Wire::close(s, gone), StaleHandleError);
    EXPECT_THROW(Wire::split(s, gone), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace

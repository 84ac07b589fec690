// New vertices and edges derived from an edge.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "topology/edge.h"
#include "topology/edge_edits.h"
#include "topology/vertex.h"

using namespace vf;

namespace {

// Checks the operations that derive new vertices and edges from an existing edge. Each test starts
// from a fresh store holding one edge, applies an operation, and then looks at both the resulting
// points and how many vertices and edges the store gained. The counts tell apart operations that
// reuse the source's vertices, such as reversing and splitting, from those that always make new
// ones. The two case tables hold callables, so one test body covers many operations with the same
// record cost.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// s must stay declared before e, because members are initialised in declaration order and e is
// made in s. Every test therefore starts with two vertices and one edge.
struct EdgeEdits : ::testing::Test {
    TopologyStore s;
    // The edge (0, 0, 0) to (4, 0, 0) unless given.
    EdgeHandle e = Edge::by_points(s, {0, 0, 0}, {4, 0, 0});
    std::size_t vertices() const { return s.stats()[0]; }
    std::size_t edges() const { return s.stats()[1]; }
    std::pair<Point3, Point3> ends(EdgeHandle x) const { return Edge::end_points(s, x); }
};

TEST_F(EdgeEdits, ReverseIsANewRecordOutsideSharing) {
    auto [a, b] = Edge::vertices(s, e);
    EdgeHandle r1 = Edge::reverse(s, e);
    EdgeHandle r2 = Edge::reverse(s, e);
    EXPECT_NE(r1, r2);
    // The reversal swaps the same two vertices and makes no new ones, so the vertex count stays at
    // 2.
    EXPECT_EQ(Edge::vertices(s, r1), std::make_pair(b, a));
    EXPECT_EQ(vertices(), 2u);
    EXPECT_EQ(edges(), 3u);
    // The ends are given in reverse, yet the source comes back: the lookup ignores direction, and
    // neither reversal has taken its place.
    EXPECT_EQ(s.add_edge(b, a), e);  // the sharing map still names the source
    // The reversals are still attached to their vertices, listed after the source in order of
    // creation.
    EXPECT_EQ(Vertex::edges(s, a), (std::vector<EdgeHandle>{e, r1, r2}));
    // r1 runs from b to a, so a sits at its end.
    EXPECT_EQ(Edge::parameter_at_vertex(s, r1, a), 1.0);
}

TEST_F(EdgeEdits, SplitReusesTheEndsAndLeavesTheSource) {
    auto [a, b] = Edge::vertices(s, e);
    // A quarter of length 4 puts the split at x = 1. That single new vertex ends the first part
    // and starts the second, hence three vertices in all.
    auto [first, second] = Edge::split_at(s, e, 0.25);
    EXPECT_EQ(Edge::start_vertex(s, first), a);
    EXPECT_EQ(Edge::end_vertex(s, second), b);
    EXPECT_EQ(Edge::end_vertex(s, first), Edge::start_vertex(s, second));
    EXPECT_EQ(ends(first).second, (Point3{1, 0, 0}));
    EXPECT_EQ(vertices(), 3u);
    EXPECT_EQ(edges(), 3u);
    EXPECT_EQ(Edge::vertices(s, e), std::make_pair(a, b));

    // Not clamped: the second part runs back to the end.
    auto [out, back] = Edge::split_at(s, e, 1.5);
    // 1.5 times the length of 4 is x = 6, so the second part runs from 6 back to 4.
    EXPECT_EQ(ends(back), std::make_pair(Point3{6, 0, 0}, Point3{4, 0, 0}));
    EXPECT_EQ(Edge::start_vertex(s, out), a);
}

struct VertexCase {
    const char* name;
    // Called with the fixture's store and its edge from x = 0 to x = 4.
    std::function<VertexHandle(TopologyStore&, EdgeHandle)> make;
    Point3 at;
};

class NewVertex : public EdgeEdits, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(NewVertex, OneVertexAndNoEdge) {
    VertexHandle v = GetParam().make(s, e);
    EXPECT_EQ(Vertex::point(s, v), GetParam().at);
    // One more than the fixture's two, even where the point coincides with an existing end, as in
    // ParameterClampedHigh: the old vertex is not reused.
    EXPECT_EQ(vertices(), 3u);
    EXPECT_EQ(edges(), 1u);
}

// bisect takes its parameter as given, so 2 lands at x = 8. vertex_by_parameter holds it within 0
// to 1, and vertex_by_distance holds the distance within 0 to the length: 10 gives x = 4, and -1
// gives the start.
INSTANTIATE_TEST_SUITE_P(
    Edges, NewVertex,
    ::testing::Values(
        VertexCase{"BisectHalf", [](TopologyStore& s, EdgeHandle e) { return Edge::bisect(s, e, 0.5); }, {2, 0, 0}},
        VertexCase{"BisectBeyond", [](TopologyStore& s, EdgeHandle e) { return Edge::bisect(s, e, 2); }, {8, 0, 0}},
        VertexCase{"ParameterClampedHigh",
                   [](TopologyStore& s, EdgeHandle e) { return Edge::vertex_by_parameter(s, e, 2); }, {4, 0, 0}},
        VertexCase{"ParameterClampedLow",
                   [](TopologyStore& s, EdgeHandle e) { return Edge::vertex_by_parameter(s, e, -1); }, {0, 0, 0}},
        VertexCase{"Distance", [](TopologyStore& s, EdgeHandle e) { return Edge::vertex_by_distance(s, e, 1); },
                   {1, 0, 0}},
        VertexCase{"DistanceBeyond",
                   [](TopologyStore& s, EdgeHandle e) { return Edge::vertex_by_distance(s, e, 10); }, {4, 0, 0}},
        VertexCase{"DistanceNegative",
                   [](TopologyStore& s, EdgeHandle e) { return Edge::vertex_by_distance(s, e, -1); }, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
    const char* name;
    std::function<EdgeHandle(TopologyStore&, EdgeHandle)> make;
    // Expected start and end in that order, so a result running the wrong way fails.
    Point3 from, to;
};

class NewEdge : public EdgeEdits, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(NewEdge, TwoNewVerticesAndOneEdge) {
    EdgeHandle made = GetParam().make(s, e);
    EXPECT_EQ(ends(made), std::make_pair(GetParam().from, GetParam().to));
    // Holds even where the result starts at the same point as the source, as in ExtendEnd; later
    // work on the result therefore does not touch the source's vertices.
    EXPECT_NE(Edge::start_vertex(s, made), Edge::start_vertex(s, e));
    EXPECT_EQ(vertices(), 4u);
    EXPECT_EQ(edges(), 2u);
}

using E = EdgeCase;
// trim clamps its parameters but does not sort them, so 0.75 and 0.25 give an edge running
// backwards. With false, the sign given to extend picks the end: 1 moves the end to 5, -1 moves
// the start to -1. With true, both ends move by its size. set_length measures from the start, so
// -2 lands on the other side, and a NaN extension leaves both ends in place.
INSTANTIATE_TEST_SUITE_P(
    Edges, NewEdge,
    ::testing::Values(
        E{"Trim", [](TopologyStore& s, EdgeHandle e) { return Edge::trim(s, e, 0.25, 0.75); }, {1, 0, 0}, {3, 0, 0}},
        E{"TrimReversed", [](TopologyStore& s, EdgeHandle e) { return Edge::trim(s, e, 0.75, 0.25); }, {3, 0, 0},
          {1, 0, 0}},
        E{"TrimClamped", [](TopologyStore& s, EdgeHandle e) { return Edge::trim(s, e, -1, 2); }, {0, 0, 0}, {4, 0, 0}},
        E{"ExtendEnd", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, 1, false); }, {0, 0, 0},
          {5, 0, 0}},
        E{"ExtendStart", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, -1, false); }, {-1, 0, 0},
          {4, 0, 0}},
        E{"ExtendBoth", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, 1, true); }, {-1, 0, 0},
          {5, 0, 0}},
        E{"ExtendBothIgnoresSign", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, -1, true); },
          {-1, 0, 0}, {5, 0, 0}},
        E{"ExtendZero", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, 0, false); }, {0, 0, 0},
          {4, 0, 0}},
        E{"ExtendNaN", [](TopologyStore& s, EdgeHandle e) { return Edge::extend(s, e, kNaN, false); }, {0, 0, 0},
          {4, 0, 0}},
        E{"SetLength", [](TopologyStore& s, EdgeHandle e) { return Edge::set_length(s, e, 2); }, {0, 0, 0},
          {2, 0, 0}},
        E{"SetLengthNegative", [](TopologyStore& s, EdgeHandle e) { return Edge::set_length(s, e, -2); }, {0, 0, 0},
          {-2, 0, 0}},
        E{"Normalize", [](TopologyStore& s, EdgeHandle e) { return Edge::normalize(s, e); }, {0, 0, 0}, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EdgeEdits, ZeroLengthEdgesGiveZeroLengthResults) {
    EdgeHandle dot = Edge::by_points(s, {1, 2, 3}, {1, 2, 3});
    // With no direction to follow, every result must stay exactly on the point; dividing by the
    // zero length would bring in NaN, which never compares equal.
    const std::pair<Point3, Point3> still{{1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(ends(Edge::normalize(s, dot)), still);
    EXPECT_EQ(ends(Edge::set_length(s, dot, 3)), still);
    EXPECT_EQ(ends(Edge::extend(s, dot, 2, true)), still);
    EXPECT_EQ(Vertex::point(s, Edge::vertex_by_distance(s, dot, 5)), (Point3{1, 2, 3}));
}

TEST_F(EdgeEdits, StaleEdgesAppendNothing) {
    // Same index, different id: the handle must be refused although a record exists at that index.
    const EdgeHandle gone{e.id + 1000, e.index};
    const auto before = s.stats();
    EXPECT_THROW(Edge::reverse(s, gone), StaleHandleError);
    EXPECT_THROW(Edge::split_at(s, gone, 0.5), StaleHandleError);
    EXPECT_THROW(Edge::bisect(s, gone, 0.5), StaleHandleError);
    EXPECT_THROW(Edge::vertex_by_parameter(s, gone, 0.5), StaleHandleError);
    EXPECT_THROW(Edge::vertex_by_distance(s, gone, 0.5), StaleHandleError);
    EXPECT_THROW(Edge::trim(s, gone, 0, 1), StaleHandleError);
    EXPECT_THROW(Edge::extend(s, gone, 1, true), StaleHandleError);
    EXPECT_THROW(Edge::set_length(s, gone, 1), StaleHandleError);
    // The other way for a handle to be bad: the id is right, but the store has one edge and index
    // 99 names none.
    EXPECT_THROW(Edge::normalize(s, EdgeHandle{e.id, 99}), StaleHandleError);
    // Checked once after all the calls, so a record left behind by any of them shows.
    EXPECT_EQ(s.stats(), before);
}

}  // namespace

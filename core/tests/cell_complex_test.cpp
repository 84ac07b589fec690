// Gluing cells into a cell complex: merged vertices, rewired edges, shared
// faces, and what the store looks like afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "builders.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/navigation.h"
#include "topology/shell_sides.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Box faces: bottom, top, y-min, x-max, y-max, x-min.
constexpr std::size_t kXMax = 3, kXMin = 5;

template <class H>
bool holds(const std::vector<H>& list, H h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

struct AssemblyTest : ::testing::Test {
    TopologyStore s;
    std::vector<FaceHandle> faces_of(CellHandle c) { return Shell::faces(s, Cell::outer_shell(s, c)); }
    VertexHandle vertex_at(CellHandle c, Point3 p) {
        for (VertexHandle v : Cell::vertices(s, c))
            if (Vertex::point(s, v) == p) return v;
        ADD_FAILURE() << "no vertex there";
        return {};
    }
};

TEST_F(AssemblyTest, LaterBoxTakesTheEarlierBoxsFace) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    const std::vector<FaceHandle> fa = faces_of(a), fb = faces_of(b);
    auto before = s.stats();
    CellComplexHandle cc = CellComplex::by_cells(s, {a, b});
    auto after = s.stats();
    before[6] += 1;
    EXPECT_EQ(after, before);  // the complex is the only new record

    std::vector<FaceHandle> now = faces_of(b);
    EXPECT_EQ(now[kXMin], fa[kXMax]);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i != kXMin) {
            EXPECT_EQ(now[i], fb[i]);
        }
    }
    EXPECT_EQ(Face::cells(s, fa[kXMax]), (std::vector<CellHandle>{a, b}));
    EXPECT_EQ(Face::shells(s, fa[kXMax]), (std::vector<ShellHandle>{Cell::outer_shell(s, a), Cell::outer_shell(s, b)}));
    EXPECT_EQ(CellComplex::vertices(s, cc).size(), 12u);
    EXPECT_EQ(CellComplex::faces(s, cc).size(), 11u);
    EXPECT_EQ(Cell::cell_complexes(s, a), (std::vector<CellComplexHandle>{cc}));
    EXPECT_EQ(Cell::cell_complexes(s, b), (std::vector<CellComplexHandle>{cc}));
    // The shared face is wound for the first box; the second still measures right.
    EXPECT_DOUBLE_EQ(Cell::volume(s, b), 1.0);
    EXPECT_DOUBLE_EQ(Cell::volume(s, a), 1.0);
}

TEST_F(AssemblyTest, OrderOfTheListDecidesTheSurvivors) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    const std::vector<FaceHandle> fb = faces_of(b);
    const std::vector<VertexHandle> vb = Cell::vertices(s, b);
    CellComplex::by_cells(s, {b, a});
    EXPECT_EQ(faces_of(a)[kXMax], fb[kXMin]);
    EXPECT_EQ(faces_of(b), fb);
    for (VertexHandle v : Cell::vertices(s, a)) {
        if (Vertex::point(s, v).x == 1.0) {
            EXPECT_TRUE(holds(vb, v));
        }
    }
}

TEST_F(AssemblyTest, RewiredEdgesJoinTheSurvivingVerticesLists) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    const VertexHandle b_corner = vertex_at(b, {1, 0, 0}), b_far = vertex_at(b, {2, 0, 0});
    CellComplex::by_cells(s, {a, b});
    const VertexHandle a_corner = vertex_at(a, {1, 0, 0});
    // Adjacency queries see the second box's edges at the surviving vertex.
    EXPECT_TRUE(holds(Vertex::adjacent_vertices(s, a_corner), b_far));
    // Its own three edges, then the three of the second box that ended at the merged corner.
    EXPECT_EQ(Navigate::edges(s, a_corner).size(), 3u + 3u);
    std::vector<VertexHandle> around = Vertex::adjacent_vertices(s, a_corner);
    std::set<std::uint32_t> distinct;
    for (VertexHandle v : around) distinct.insert(v.index);
    EXPECT_EQ(distinct.size(), 4u);
    // The merged-away vertex keeps its list, whose edges no longer end at it.
    EXPECT_TRUE(Vertex::adjacent_vertices(s, b_corner).empty());
}

// A later assembly that merges a's corner away moves every edge that ends
// there: a's, those of b (rewired onto it by the first assembly, b not
// listed now) and one built on it since. Left behind, b would reach the
// corner through two vertex records and no longer close.
TEST_F(AssemblyTest, EdgesOnAMergedVertexFollowItOutsideTheList) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0}), c = box(s, {1, 0, 0});
    CellComplex::by_cells(s, {a, b});
    const VertexHandle wall = vertex_at(a, {1, 0, 0}), out = s.add_vertex(1, -1, 0);
    const EdgeHandle spoke = s.add_edge(wall, out);
    CellComplex::by_cells(s, {c, a});
    const VertexHandle kept = vertex_at(c, {1, 0, 0});
    for (CellHandle cell : {a, b, c}) {
        EXPECT_EQ(Cell::vertices(s, cell).size(), 8u);
        EXPECT_EQ(vertex_at(cell, {1, 0, 0}), kept);
        EXPECT_TRUE(ShellSides::closed(s, faces_of(cell)));
        EXPECT_DOUBLE_EQ(Cell::volume(s, cell), 1.0);
    }
    EXPECT_EQ(Edge::vertices(s, spoke), std::make_pair(kept, out));
    // c's own three, a's three, b's three, then the spoke.
    const std::vector<EdgeHandle> listed = Navigate::edges(s, kept);
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.back(), spoke);
    EXPECT_TRUE(Vertex::adjacent_vertices(s, wall).empty());
}

TEST_F(AssemblyTest, EdgeSharingChecksAHitAgainstTheCurrentEnds) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    const VertexHandle p = vertex_at(b, {1, 0, 0}), q = vertex_at(b, {1, 1, 0});
    const EdgeHandle old = s.add_edge(p, q);  // the second box's edge between them
    CellComplex::by_cells(s, {a, b});
    EXPECT_TRUE(s.edges_rewired.load());
    EXPECT_NE(Edge::vertices(s, old), std::make_pair(p, q));
    EdgeHandle fresh = s.add_edge(q, p);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Edge::vertices(s, fresh), std::make_pair(q, p));
    EXPECT_EQ(s.add_edge(p, q), fresh);
}

TEST_F(AssemblyTest, RepeatsEmptyListsAndSecondAssemblies) {
    CellHandle a = box(s, {0, 0, 0});
    const std::vector<FaceHandle> fa = faces_of(a);
    CellComplexHandle twice = CellComplex::by_cells(s, {a, a});
    EXPECT_EQ(CellComplex::cells(s, twice), (std::vector<CellHandle>{a, a}));
    EXPECT_EQ(Cell::cell_complexes(s, a), (std::vector<CellComplexHandle>{twice, twice}));
    EXPECT_EQ(faces_of(a), fa);
    EXPECT_FALSE(s.edges_rewired.load());  // nothing merged, nothing rewired

    CellComplexHandle empty = CellComplex::by_cells(s, {});
    EXPECT_TRUE(CellComplex::cells(s, empty).empty());

    CellHandle b = box(s, {1, 0, 0});
    CellComplex::by_cells(s, {a, b});
    const std::vector<FaceHandle> fb = faces_of(b);
    auto before = s.stats();
    CellComplex::by_cells(s, {a, b});
    EXPECT_EQ(faces_of(b), fb);
    EXPECT_EQ(s.stats()[6], before[6] + 1);
    EXPECT_EQ(Face::cells(s, fa[kXMax]), (std::vector<CellHandle>{a, b}));
}

// Volume sums the cells; the boundary area leaves out the faces two cells share.
TEST_F(AssemblyTest, VolumeAndBoundaryArea) {
    CellComplexHandle touching = CellComplex::by_cells(s, {box(s, {0, 0, 0}), box(s, {1, 0, 0})});
    EXPECT_EQ(CellComplex::faces(s, touching).size(), 11u);
    EXPECT_EQ(CellComplex::volume(s, touching), 2.0);
    EXPECT_EQ(CellComplex::boundary_area(s, touching), 10.0);

    CellComplexHandle apart = CellComplex::by_cells(s, {box(s, {5, 0, 0}), box(s, {7, 0, 0}, 2.0)});
    EXPECT_EQ(CellComplex::volume(s, apart), 9.0);
    EXPECT_EQ(CellComplex::boundary_area(s, apart), 6.0 + 24.0);

    // A cell listed twice is one member: its faces still count once each.
    CellHandle c = box(s, {10, 0, 0});
    CellComplexHandle repeated = CellComplex::by_cells(s, {c, c});
    EXPECT_EQ(CellComplex::volume(s, repeated), 2.0);
    EXPECT_EQ(CellComplex::boundary_area(s, repeated), 6.0);

    CellComplexHandle empty = CellComplex::by_cells(s, {});
    EXPECT_TRUE(std::signbit(CellComplex::volume(s, empty)) && CellComplex::volume(s, empty) == 0.0);
    EXPECT_TRUE(std::signbit(CellComplex::boundary_area(s, empty)) && CellComplex::boundary_area(s, empty) == 0.0);
}

struct KeyCase {
    const char* name;
    double a_max_x;  // x of the first box's x-max side
    double b_min_x;  // x of the second box's x-min side
    bool merge;
};

class PositionKeys : public AssemblyTest, public ::testing::WithParamInterface<KeyCase> {};

// Positions are rounded to micro-units per axis, with no look at neighbouring keys.
TEST_P(PositionKeys, MergeOnlyOnEqualRoundedKeys) {
    const KeyCase& c = GetParam();
    CellHandle a = prism(s, rectangle(1, 1), 1.0, {c.a_max_x - 1.0, 0, 0});
    CellHandle b = box(s, {c.b_min_x, 0, 0});
    const FaceHandle a_side = faces_of(a)[kXMax];
    // Exact side positions: the prism puts its far side at (x - 1) + 1.
    ASSERT_EQ(Face::bounding_box(s, a_side)[0], (c.a_max_x - 1.0) + 1.0);
    CellComplex::by_cells(s, {a, b});
    EXPECT_EQ(faces_of(b)[kXMin] == a_side, c.merge);
    EXPECT_EQ(CellComplex::vertices(s, CellComplex::by_cells(s, {a, b})).size(), c.merge ? 12u : 16u);
}

INSTANTIATE_TEST_SUITE_P(Rounding, PositionKeys,
                         ::testing::Values(KeyCase{"AcrossZero", -2e-7, 2e-7, true},
                                           KeyCase{"CloserButAcrossAHalf", 4e-7, 6e-7, false},
                                           KeyCase{"Equal", 1.0, 1.0, true},
                                           KeyCase{"Apart", 1.0, 1.1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssemblyTest, NaNCoordinatesRoundToZero) {
    CellHandle a = box(s, {0, 0, 0});
    CellHandle b = box(s, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
    CellComplex::by_cells(s, {a, b});
    const std::vector<VertexHandle> va = Cell::vertices(s, a);
    for (VertexHandle v : Cell::vertices(s, b)) {
        EXPECT_TRUE(holds(va, v));
        EXPECT_EQ(Vertex::point(s, v).x, 0.0);
    }
}

TEST_F(AssemblyTest, EdgeBetweenCoincidentVerticesEndsAtOneVertex) {
    CellHandle c = prism(s, {{0, 0}, {1, 0}, {1 + 1e-9, 0}, {0, 1}}, 1.0);
    CellComplex::by_cells(s, {c});
    int loops = 0;
    for (EdgeHandle e : Cell::edges(s, c)) {
        auto [from, to] = Edge::vertices(s, e);
        loops += from == to;
    }
    EXPECT_EQ(loops, 2);  // the short bottom and top edges
    EXPECT_EQ(Cell::vertices(s, c).size(), 6u);
}

TEST_F(AssemblyTest, LargeFaceDoesNotMatchTwoSmallOnes) {
    CellHandle big = box(s, {0, 0, 0}, 2.0);
    CellHandle low = box(s, {2, 0, 0}), high = box(s, {2, 1, 0});
    const std::vector<FaceHandle> fl = faces_of(low), fh = faces_of(high);
    CellComplexHandle cc = CellComplex::by_cells(s, {big, low, high});
    EXPECT_EQ(faces_of(low), fl);
    EXPECT_EQ(faces_of(high)[kXMin], fh[kXMin]);
    EXPECT_EQ(Face::cells(s, faces_of(big)[kXMax]), (std::vector<CellHandle>{big}));
    // low's y-max face and high's y-min face do match.
    EXPECT_EQ(faces_of(high)[2], fl[4]);
    // Three boxes of 8; low and high share 4, each shares one corner with big.
    EXPECT_EQ(CellComplex::vertices(s, cc).size(), 24u - 4u - 1u - 1u);
}

// Records made between the two boxes spread their indices far apart, so the
// assembly's lookups by index go through hash tables instead of arrays.
TEST_F(AssemblyTest, BoxesFarApartInTheTablesAssembleTheSame) {
    CellHandle a = box(s, {0, 0, 0});
    VertexHandle p = s.add_vertex(9, 9, 9), q = s.add_vertex(9, 9, 8), r = s.add_vertex(9, 8, 9);
    WireHandle w = Wire::by_vertices(s, {p, q, r}, true);
    for (int i = 0; i < 3000; ++i) {
        s.add_vertex(50, 50, i);
        s.add_edge_no_share(p, q);
        s.add_face(w, {});
    }
    CellHandle b = box(s, {1, 0, 0});
    const std::vector<FaceHandle> fa = faces_of(a);
    CellComplexHandle cc = CellComplex::by_cells(s, {a, b});
    EXPECT_EQ(faces_of(b)[kXMin], fa[kXMax]);
    EXPECT_EQ(CellComplex::vertices(s, cc).size(), 12u);
    EXPECT_EQ(Vertex::adjacent_vertices(s, vertex_at(a, {1, 0, 0})).size(), 6u);
    EXPECT_DOUBLE_EQ(Cell::volume(s, b), 1.0);
}

TEST_F(AssemblyTest, StaleCellIsRefusedBeforeAnythingChanges) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    const std::vector<FaceHandle> fb = faces_of(b);
    auto before = s.stats();
    EXPECT_THROW(CellComplex::by_cells(s, {a, b, CellHandle{a.id, 77}}), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
    EXPECT_EQ(faces_of(b), fb);
    EXPECT_FALSE(s.edges_rewired.load());
    EXPECT_EQ(Cell::vertices(s, b).size(), 8u);
}

// Assemblies, cache fills and shared-edge requests from several threads at
// once: every lock is taken in the store's order, so all finish, and each
// result is the one a lone thread gets.
TEST(AssemblyConcurrency, ThreadsAssembleMeasureAndShareEdgesTogether) {
    TopologyStore s;
    CellHandle shared = box(s, {-5, -5, -5}, 2.0);
    std::vector<std::thread> threads;
    std::vector<int> ok(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            int good = 0;
            for (int round = 0; round < 20; ++round) {
                const double x = 10.0 * t, y = 10.0 * round;
                CellHandle a = box(s, {x, y, 0}), b = box(s, {x + 1, y, 0});
                CellComplexHandle cc = CellComplex::by_cells(s, {a, b});
                good += CellComplex::vertices(s, cc).size() == 12u;
                good += Cell::volume(s, b) == 1.0;
                good += Cell::volume(s, shared) == 8.0;
                good += Face::normal(s, Cell::faces(s, shared)[0]).has_value();
            }
            ok[t] = good;
        });
    }
    for (std::thread& th : threads) th.join();
    for (int good : ok) EXPECT_EQ(good, 80);
}

}  // namespace

// Navigation between kinds: itself, none, one parent step, downward walks.
#include <gtest/gtest.h>

#include <algorithm>

#include "builders.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/navigation.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

using K = TopologyKind;

// The size of each answer for a handle naming no record: the answers that
// read no table ("itself" and "none") accept it.
std::size_t answer_size(const TopologyStore& s, AnyHandle h, K asked) {
    // No default label, so a compiler that checks enum switches can point out a kind left
    // unhandled; Cluster, which no column of the table below asks for, falls through to the zero.
    switch (asked) {
        case K::Vertex: return Navigate::vertices(s, h).size();
        case K::Edge: return Navigate::edges(s, h).size();
        case K::Wire: return Navigate::wires(s, h).size();
        case K::Face: return Navigate::faces(s, h).size();
        case K::Shell: return Navigate::shells(s, h).size();
        case K::Cell: return Navigate::cells(s, h).size();
        case K::CellComplex: return Navigate::cell_complexes(s, h).size();
        case K::Cluster: break;
    }
    return 0;
}

TEST(Navigation, ItselfAndNoneReadNoTable) {
    TopologyStore s;
    // Rows: the argument's kind; columns: the asked kind, vertices first.
    // 1 = itself, 0 = none, -1 = reads the store (refuses the bogus handle).
    const int table[8][7] = {
        {1, -1, 0, 0, 0, 0, 0},      {-1, 1, -1, -1, 0, 0, 0},    {-1, -1, 1, -1, 0, 0, 0},
        {-1, -1, -1, 1, -1, -1, 0},  {-1, -1, -1, -1, 1, -1, 0},  {-1, -1, -1, -1, -1, 1, -1},
        {-1, -1, -1, -1, -1, -1, 1}, {-1, -1, 0, -1, 0, -1, 0},
    };
    // The casts tie row and column numbers to the values of TopologyKind, so reordering its
    // enumerators means rearranging the table with them.
    for (int of = 0; of < 8; ++of)
        for (int asked = 0; asked < 7; ++asked) {
            // The store is empty, so index 999 matches no record of any kind and an answer that
            // looks the handle up has to throw.
            AnyHandle bogus(static_cast<K>(of), 999, 999);
            SCOPED_TRACE(std::string(kind_name(static_cast<K>(of))) + " -> " + kind_name(static_cast<K>(asked)));
            // The sign is tested first because -1 cast to size_t would become a huge count. In row
            // 0, column 0 expects one entry, column 1 a throw and column 2 an empty answer.
            if (table[of][asked] < 0) EXPECT_THROW(answer_size(s, bogus, static_cast<K>(asked)), StaleHandleError);
            else EXPECT_EQ(answer_size(s, bogus, static_cast<K>(asked)), std::size_t(table[of][asked]));
        }
}

TEST(Navigation, ItselfKeepsIdentifierAndIndex) {
    TopologyStore s;
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Compares the handle itself, where the table test can see only that one entry came back.
    EXPECT_EQ(Navigate::faces(s, f), (std::vector<FaceHandle>{f}));
}

TEST(Navigation, EdgeVerticesAreStartThenEndEvenWhenEqual) {
    TopologyStore s;
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    // The edge runs from b to a, against the order of creation, so an answer sorted by age would
    // fail here.
    EXPECT_EQ(Navigate::vertices(s, s.add_edge(b, a)), (std::vector<VertexHandle>{b, a}));
    // A closed edge names its vertex twice; dropping repeats would leave one entry.
    EXPECT_EQ(Navigate::vertices(s, s.add_edge(a, a)), (std::vector<VertexHandle>{a, a}));
}

TEST(Navigation, UpwardAnswersGoOneStep) {
    TopologyStore s;
    CellHandle c = box(s, {0, 0, 0});
    // Each handle is taken from the one before it, so all of them lie on the same box and the
    // upward answers are known.
    ShellHandle sh = Cell::outer_shell(s, c);
    FaceHandle f = Shell::faces(s, sh)[0];
    EdgeHandle e = Face::edges(s, f)[0];
    VertexHandle v = Edge::start_vertex(s, e);
    EXPECT_EQ(Navigate::cells(s, f), (std::vector<CellHandle>{c}));
    EXPECT_EQ(Navigate::cells(s, sh), (std::vector<CellHandle>{c}));
    EXPECT_EQ(Navigate::shells(s, f), (std::vector<ShellHandle>{sh}));
    // Three edges meet at a box corner. Faces also touch it, but they lie more than one step up,
    // so the next answer is empty.
    EXPECT_EQ(Navigate::edges(s, v).size(), 3u);
    EXPECT_TRUE(Navigate::faces(s, v).empty());
    EXPECT_TRUE(Navigate::cells(s, e).empty());
    EXPECT_TRUE(Navigate::shells(s, e).empty());
    EXPECT_TRUE(Navigate::cell_complexes(s, f).empty());
    // Two faces of the box meet at this edge, and both count as its parents.
    EXPECT_EQ(Navigate::faces(s, e).size(), 2u);
}

TEST(Navigation, FacesOfACellKeepRepeatsAndOfAComplexDropThem) {
    TopologyStore s;
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    ShellHandle outer = Shell::by_faces(s, faces);
    // The inner shell reuses a face of the outer one, so the cell reaches it twice: 6 + 1 = 7,
    // with the repeat last.
    ShellHandle inner = Shell::by_faces(s, {faces[0]});
    CellHandle c = s.add_cell(outer, {inner});
    std::vector<FaceHandle> cell_faces = Navigate::faces(s, c);
    EXPECT_EQ(cell_faces.size(), 7u);
    EXPECT_EQ(cell_faces.back(), faces[0]);
    EXPECT_EQ(Navigate::shells(s, c), (std::vector<ShellHandle>{outer, inner}));

    CellComplexHandle cc = s.add_cell_complex({c});
    // The seven entries shrink to six, each kept where it was first met, so the order is still
    // that of the outer shell.
    EXPECT_EQ(Navigate::faces(s, cc), faces);
    EXPECT_EQ(Navigate::shells(s, cc), (std::vector<ShellHandle>{outer, inner}));
    EXPECT_EQ(Navigate::cell_complexes(s, c), (std::vector<CellComplexHandle>{cc}));
}

TEST(Navigation, ComplexListsASharedFacesWiresOnceWhereTheFirstCellReachesThem) {
    TopologyStore s;
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    CellComplexHandle cc = CellComplex::by_cells(s, {a, b});
    std::vector<WireHandle> wires = Navigate::wires(s, cc);
    std::vector<WireHandle> of_a = Cell::wires(s, a);
    // Must stop the test on failure: std::equal below reads of_a.size() entries from wires and
    // would run past the end of a shorter list.
    ASSERT_GE(wires.size(), of_a.size());
    EXPECT_TRUE(std::equal(of_a.begin(), of_a.end(), wires.begin()));
    EXPECT_EQ(wires.size(), 11u);  // six of a, five more of b
    EXPECT_EQ(Navigate::cells(s, cc), (std::vector<CellHandle>{a, b}));
    // Sharing a face does not merge the shells; each cell keeps its own.
    EXPECT_EQ(Navigate::shells(s, cc).size(), 2u);
}

TEST(Navigation, ClusterAnswersThroughItsMembersButHasNoWiresOrShells) {
    TopologyStore s;
    CellHandle c = box(s, {0, 0, 0});
    std::vector<FaceHandle> faces = Cell::faces(s, c);
    // Both faces also belong to the cell. They come first in the cell's own order, so dropping
    // repeats gives exactly the cell's face list.
    ClusterHandle cl = s.add_cluster({AnyHandle(faces[0]), AnyHandle(faces[1]), AnyHandle(c)});
    EXPECT_TRUE(Navigate::wires(s, cl).empty());
    EXPECT_TRUE(Navigate::shells(s, cl).empty());
    EXPECT_EQ(Navigate::faces(s, cl), faces);
    EXPECT_EQ(Navigate::cells(s, cl), (std::vector<CellHandle>{c}));
    // The two faces reach corners and edges that the cell reaches again; the counts of a single
    // box, 8 and 12, show that each is listed once.
    EXPECT_EQ(Navigate::vertices(s, cl).size(), 8u);
    EXPECT_EQ(Navigate::edges(s, cl).size(), 12u);
}

}  // namespace

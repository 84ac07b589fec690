// Transformed copies of every kind.
#include <gtest/gtest.h>

#include "builders.h"
#include "matrices.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/navigation.h"
#include "topology/transform.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Copies each kind of topology with one translation by (1, 2, 3) and checks the copy against its
// source. Every test starts from its own empty store, so handles and counts come from that test
// alone. The checks run two ways: points, lengths, areas and volumes show where the copy lies, and
// differences between two stats() snapshots show how many records it appended. In those snapshots
// slot 0 counts vertices, 1 edges, 3 faces, 5 cells, 6 cell complexes and 7 clusters. Refused
// copies must leave the whole snapshot unchanged.
struct TransformTest : ::testing::Test {
    TopologyStore s;
    const Matrix4 move = translation(1, 2, 3);
};

TEST_F(TransformTest, VertexCopyLeavesTheSourceAlone) {
    VertexHandle v = s.add_vertex(0, 0, 0);
    VertexHandle a = TopologyTransform::transform_vertex(s, v, move);
    // A second copy of the same vertex must be a new record, although it lands on the same point
    // as the first.
    VertexHandle b = TopologyTransform::transform_vertex(s, v, move);
    EXPECT_EQ(Vertex::point(s, a), (Point3{1, 2, 3}));
    EXPECT_NE(a, b);
    EXPECT_EQ(Vertex::point(s, v), (Point3{}));
}

TEST_F(TransformTest, WeightDividesOnlyWhenNotNearZero) {
    VertexHandle v = s.add_vertex(2, 4, 6);
    Matrix4 half = MatrixUtil::identity();
    // Entry 15 alone sets the weight here: (2, 4, 6) comes out with weight 2 and is divided to (1,
    // 2, 3). With weight 0 below, the division is skipped and the coordinates stay finite.
    half[15] = 2;
    EXPECT_EQ(Vertex::point(s, TopologyTransform::transform_vertex(s, v, half)), (Point3{1, 2, 3}));
    Matrix4 flat = MatrixUtil::identity();
    flat[15] = 0;
    EXPECT_EQ(Vertex::point(s, TopologyTransform::transform_vertex(s, v, flat)), (Point3{2, 4, 6}));
}

TEST_F(TransformTest, EdgeCopyKeepsDirectionAndSplitsALoop) {
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    EdgeHandle e = TopologyTransform::transform_edge(s, s.add_edge(b, a), move);
    EXPECT_EQ(Edge::start_point(s, e), (Point3{2, 2, 3}));
    EXPECT_EQ(Edge::end_point(s, e), (Point3{1, 2, 3}));
    // Both ends of the source loop are one vertex. Its copy gets a separate vertex for each end,
    // so code that recognises a loop by equal end handles will not see one in the copy.
    EdgeHandle loop = TopologyTransform::transform_edge(s, s.add_edge(a, a), move);
    EXPECT_NE(Edge::start_vertex(s, loop), Edge::end_vertex(s, loop));
}

TEST_F(TransformTest, ClosedWireKeepsWalkLengthAndArea) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    s.add_edge(v[1], v[0]);  // one edge walked backwards
    WireHandle w = Wire::by_vertices(s, v, true);
    // Taken after the source wire is built, so the differences count only what the copy appends:
    // four vertices, not eight, because neighbouring edges share their copied corner.
    auto before = s.stats();
    WireHandle copy = TopologyTransform::transform_wire(s, w, move);
    auto after = s.stats();
    EXPECT_EQ(after[0] - before[0], 4u);
    EXPECT_EQ(after[1] - before[1], 4u);
    EXPECT_TRUE(Wire::is_closed(s, copy));
    // The reversed edge makes this check matter: the copied edges keep their own directions, so
    // the flags have to be carried over for the walk to stay connected.
    EXPECT_EQ(Wire::orientations(s, copy), Wire::orientations(s, w));
    EXPECT_DOUBLE_EQ(Wire::length(s, copy), 4.0);
    EXPECT_DOUBLE_EQ(Wire::area(s, copy), 1.0);
    std::vector<VertexHandle> walk = Wire::vertices(s, copy);
    ASSERT_EQ(walk.size(), 4u);
    // The walk must also begin at the same corner, so corner i is compared with corner i: (1, 1,
    // 0) becomes (2, 3, 3).
    for (std::size_t i = 0; i < 4; ++i) {
        Point3 p = Vertex::point(s, v[i]);
        EXPECT_EQ(Vertex::point(s, walk[i]), (Point3{p.x + 1, p.y + 2, p.z + 3}));
    }
}

TEST_F(TransformTest, OpenAndEmptyWires) {
    WireHandle open = Wire::by_vertices(s, vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), false);
    EXPECT_FALSE(Wire::is_closed(s, TopologyTransform::transform_wire(s, open, move)));
    // An empty wire is copied without complaint; only a face built over one is refused, as
    // RefusalsAppendNothing shows.
    WireHandle empty = TopologyTransform::transform_wire(s, Wire::by_edges(s, {}), move);
    EXPECT_TRUE(Wire::edges(s, empty).empty());
}

TEST_F(TransformTest, FaceWithHoleGetsNewWiresAndTheSameArea) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, {{3, 3, 0}, {3.5, 3, 0}, {3, 3.5, 0}}});
    FaceHandle copy = TopologyTransform::transform_face(s, f, move);
    EXPECT_DOUBLE_EQ(Face::area(s, copy), Face::area(s, f));
    ASSERT_EQ(Face::internal_boundaries(s, copy).size(), 2u);
    // No boundary may be reused, neither the outer wire nor a hole, since a shared wire would
    // still lie at the old position.
    for (WireHandle w : Face::wires(s, copy)) {
        std::vector<WireHandle> source = Face::wires(s, f);
        EXPECT_EQ(std::count(source.begin(), source.end(), w), 0);
    }
    // Moved back, this point is (0.5, 0.5, 0), inside the face and clear of the holes. The next
    // one is (1.5, 1.5, 0), the middle of the square hole.
    EXPECT_TRUE(Face::contains_point(s, copy, {1.5, 2.5, 3}));
    EXPECT_FALSE(Face::contains_point(s, copy, {2.5, 3.5, 3}));
}

TEST_F(TransformTest, BoxShellAndCellShareTheirNewEdges) {
    CellHandle c = box(s, {0, 0, 0});
    auto before = s.stats();
    ShellHandle sh = TopologyTransform::transform_shell(s, Cell::outer_shell(s, c), move);
    auto after = s.stats();
    // A box has 8 corners and 12 edges. Copying its 6 faces independently would append 24 of each
    // and leave every edge with a single face.
    EXPECT_EQ(after[0] - before[0], 8u);
    EXPECT_EQ(after[1] - before[1], 12u);
    EXPECT_EQ(after[3] - before[3], 6u);
    EXPECT_TRUE(Shell::is_closed(s, sh));

    CellHandle copy = TopologyTransform::transform_cell(s, c, move);
    EXPECT_DOUBLE_EQ(Cell::volume(s, copy), 1.0);
    EXPECT_EQ(Cell::bounding_box(s, copy), (BoundingBox{1, 2, 3, 2, 3, 4}));
}

TEST_F(TransformTest, CellKeepsItsInnerShells) {
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    ShellHandle inner = Shell::by_faces(s, prism_faces(s, rectangle(1, 1), 1.0, {1, 1, 1}));
    CellHandle copy = TopologyTransform::transform_cell(s, s.add_cell(outer, {inner}), move);
    EXPECT_EQ(Cell::shells(s, copy).size(), 2u);
    // The 4 by 4 by 4 outer box less the unit cavity: 64 - 1 = 63. Losing the inner shell would
    // give 64.
    EXPECT_DOUBLE_EQ(Cell::volume(s, copy), 63.0);
}

TEST_F(TransformTest, RefusalsAppendNothing) {
    // A face over an empty wire cannot be rebuilt.
    FaceHandle broken = s.add_face(Wire::by_edges(s, {}), {});
    // The good triangle comes first, so a copy that appended face by face would already have
    // stored it before reaching the broken one.
    ShellHandle sh = Shell::by_faces(s, {polygon(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), broken});
    auto before = s.stats();
    EXPECT_THROW(TopologyTransform::transform_face(s, broken, move), KernelError);
    EXPECT_THROW(TopologyTransform::transform_shell(s, sh, move), KernelError);
    // Index 999 lies far beyond the vertices stored here, and the cell handle below names a cell
    // although this test has added none.
    EXPECT_THROW(TopologyTransform::transform_vertex(s, VertexHandle{1, 999}, move), StaleHandleError);
    EXPECT_THROW(TopologyTransform::transform_cell(s, CellHandle{1, 0}, move), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(TransformTest, AnyKindButAClusterKeepsItsKind) {
    const std::array<AnyHandle, 6> parts = box_parts(s);
    for (AnyHandle h : parts) {
        AnyHandle copy = TopologyTransform::transform(s, h, move);
        EXPECT_EQ(copy.kind, h.kind);
        EXPECT_NE(copy.id, h.id);
        // Both lists must come back in the same order, because the loop pairs them by position.
        std::vector<VertexHandle> a = Navigate::vertices(s, h), b = Navigate::vertices(s, copy);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            Point3 p = Vertex::point(s, a[i]);
            EXPECT_EQ(Vertex::point(s, b[i]), (Point3{p.x + 1, p.y + 2, p.z + 3}));
        }
    }
    auto before = s.stats();
    EXPECT_THROW(TopologyTransform::transform(s, s.add_cluster({parts[5]}), move), KernelError);
    // The cluster is added while the argument is evaluated, after the snapshot. That one record is
    // expected; the refused transform itself must add nothing.
    before[7] += 1;
    EXPECT_EQ(s.stats(), before);
}

TEST_F(TransformTest, CellComplexIsCopiedCellByCellAndGluedAgain) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    CellComplexHandle cc = CellComplex::by_cells(s, {a, b});
    auto before = s.stats();
    CellComplexHandle copy = TopologyTransform::transform_cell_complex(s, cc, move);
    auto after = s.stats();
    std::vector<CellHandle> cells = CellComplex::cells(s, copy);
    ASSERT_EQ(cells.size(), 2u);
    // Two cells and one complex: gluing the copies together must not append further cells.
    EXPECT_EQ(after[5] - before[5], 2u);
    EXPECT_EQ(after[6] - before[6], 1u);
    // The copies' shared face and corners are merged again: 12 corners, 11 faces.
    EXPECT_EQ(CellComplex::vertices(s, copy).size(), CellComplex::vertices(s, cc).size());
    EXPECT_EQ(CellComplex::faces(s, copy).size(), CellComplex::faces(s, cc).size());
    EXPECT_DOUBLE_EQ(Cell::volume(s, cells[0]) + Cell::volume(s, cells[1]), 2.0);
    // The cells keep their order. The second box spans (1, 0, 0) to (2, 1, 1), so its copy spans
    // (2, 2, 3) to (3, 3, 4).
    EXPECT_EQ(Cell::bounding_box(s, cells[1]), (BoundingBox{2, 2, 3, 3, 3, 4}));
    // Vertices are appended, so an index below the old count would mean that the copy still uses a
    // source vertex.
    for (VertexHandle v : CellComplex::vertices(s, copy)) EXPECT_GE(v.index, before[0]);

    CellComplexHandle none = TopologyTransform::transform_cell_complex(s, CellComplex::by_cells(s, {}), move);
    EXPECT_TRUE(CellComplex::cells(s, none).empty());
}

TEST_F(TransformTest, ABrokenPartAnywhereAppendsNothing) {
    // A cavity with a face over an empty wire, and a complex holding such a cell last.
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    FaceHandle broken = s.add_face(Wire::by_edges(s, {}), {});
    ShellHandle cavity = Shell::by_faces(s, {polygon(s, {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}), broken});
    CellHandle with_cavity = s.add_cell(outer, {cavity});
    CellHandle bad = s.add_cell(Shell::by_faces(s, {broken}), {});
    CellComplexHandle cc = s.add_cell_complex({box(s, {9, 9, 9}), bad});
    auto before = s.stats();
    EXPECT_THROW(TopologyTransform::transform_cell(s, with_cavity, move), KernelError);
    EXPECT_THROW(TopologyTransform::transform_cell_complex(s, cc, move), KernelError);
    // The index is that of a live complex and only the id is wrong, so a check of the index range
    // alone would let this handle through.
    EXPECT_THROW(TopologyTransform::transform(s, CellComplexHandle{cc.id + 1000, cc.index}, move), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace

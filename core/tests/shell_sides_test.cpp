// Where a shell's faces meet: the closed test and the orientation by vertex
// pairs, on lists of passes and on shells of the store (a cell that holds its
// neighbour's face after assembly, a roof whose side folded flat).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "builders.h"
#include "store_fixture.h"
#include "shapes/cell_shapes.h"
#include "topology/cell_complex.h"
#include "topology/shell_sides.h"

using namespace vf;
using namespace vf::testing;

namespace {

// A face as the vertex numbers it walks (closed) and the edge number of each
// side; without edge numbers, one edge per vertex pair.
struct FaceWalk {
    std::vector<std::uint32_t> vertices, edges;
};

struct SidesCase {
    const char* name;
    std::vector<FaceWalk> faces;
    bool closed;
    bool orients;
    std::vector<int> signs;  // when it orients
};

// Edge numbers far apart (a long store) take the other road to the same answers.
class Sides : public ::testing::TestWithParam<std::tuple<SidesCase, bool>> {};

ShellSides::Passes passes_of(const std::vector<FaceWalk>& faces, bool sparse) {
    ShellSides::Passes p;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> pair_edges;
    for (std::uint32_t f = 0; f < faces.size(); ++f) {
        const auto& w = faces[f];
        for (std::size_t i = 0; i < w.vertices.size(); ++i) {
            const std::uint32_t a = w.vertices[i], b = w.vertices[(i + 1) % w.vertices.size()];
            const std::uint32_t e =
                w.edges.empty() ? pair_edges.emplace(std::minmax(a, b), pair_edges.size()).first->second : w.edges[i];
            p.add(f, a, b, sparse ? e * 1000003u : e);
        }
    }
    return p;
}

TEST_P(Sides, ClosedAndOriented) {
    const auto& [c, sparse] = GetParam();
    const ShellSides::Passes p = passes_of(c.faces, sparse);
    EXPECT_EQ(ShellSides::closed(std::span(&p, 1)), c.closed);
    const std::optional<ShellSides::Orientation> o = ShellSides::orient(std::span(&p, 1), c.faces.size());
    ASSERT_EQ(o.has_value(), c.orients);
    if (o) {
        EXPECT_EQ(std::vector<int>(o->sign.begin(), o->sign.end()), c.signs);
        const bool agree = std::all_of(c.signs.begin(), c.signs.end(), [](int x) { return x > 0; });
        EXPECT_EQ(ShellSides::closed_and_agreeing(std::span(&p, 1)), agree);
    }
}

// A tetrahedron over vertices 0-3 with edges 01=0 02=1 03=2 12=3 13=4 23=5,
// each face wound outward.
const FaceWalk kT0{{0, 2, 1}, {1, 3, 0}}, kT1{{0, 1, 3}, {0, 4, 2}}, kT2{{0, 3, 2}, {2, 5, 1}},
    kT3{{1, 2, 3}, {3, 5, 4}};

INSTANTIATE_TEST_SUITE_P(
    Lists, Sides,
    ::testing::Combine(
        ::testing::Values(
            SidesCase{"tetrahedron", {kT0, kT1, kT2, kT3}, true, true, {1, 1, 1, 1}},
            SidesCase{"one_face_wound_inward", {kT0, kT1, {{0, 2, 3}, {1, 5, 2}}, kT3}, true, true, {1, 1, -1, 1}},
            // The last face's sides run along edges of their own (6, 7, 8)
            // between the same vertices: a cell holding its neighbour's face.
            SidesCase{"sides_by_other_edges", {kT0, kT1, kT2, {{1, 2, 3}, {6, 7, 8}}}, true, true, {1, 1, 1, 1}},
            SidesCase{"open", {kT0, kT1, kT2}, false, false, {}},
            SidesCase{"a_face_twice", {kT0, kT0}, true, true, {1, -1}},
            // A face folded flat onto side 1-2 (there and back by two edges)
            // between two faces that meet only through it.
            SidesCase{"folded_flat_face", {kT0, kT1, kT2, {{1, 2, 3}, {9, 5, 4}}, {{1, 2}, {3, 9}}}, true, true,
                      {1, 1, 1, 1, 1}},
            // The same along one edge, there and back: its passes cancel, and
            // the two faces beside it meet across it.
            SidesCase{"folded_flat_along_one_edge", {kT0, kT1, kT2, {{1, 2, 3}, {9, 5, 4}}, {{1, 2}, {3, 3}}}, true,
                      true, {1, 1, 1, 1, 1}},
            // Two tetrahedra sharing side 0-1 by two edges, each used twice.
            SidesCase{"four_faces_at_a_side_by_two_edges",
                      {kT0, kT1, kT2, kT3, {{0, 10, 1}, {21, 23, 20}}, {{0, 1, 11}, {20, 24, 22}},
                       {{0, 11, 10}, {22, 25, 21}}, {{1, 10, 11}, {23, 25, 24}}},
                      true, true, {1, 1, 1, 1, 1, 1, 1, 1}},
            SidesCase{"three_faces_at_a_side", {kT0, kT1, kT2, kT3, {{0, 1, 9}, {0, 17, 18}}}, false, false, {}},
            SidesCase{"reversed_face", {kT0, kT1, kT2, {{1, 3, 2}, {4, 5, 3}}}, true, true, {1, 1, 1, -1}},
            // The projective plane on six vertices: closed, and no reading of
            // its faces agrees at every side.
            SidesCase{"projective_plane",
                      {{{1, 2, 3}, {}}, {{1, 3, 4}, {}}, {{1, 4, 5}, {}}, {{1, 5, 6}, {}}, {{1, 6, 2}, {}},
                       {{2, 3, 5}, {}}, {{3, 4, 6}, {}}, {{4, 5, 2}, {}}, {{5, 6, 3}, {}}, {{6, 2, 4}, {}}},
                      true, false, {}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_sparse" : "");
    });

struct ShellSidesTest : StoreFixture {};

// After assembly the later box holds the earlier box's face with the earlier
// box's edges: its shell is closed by vertex pairs, and measures as a box.
TEST_F(ShellSidesTest, AssembledCellIsClosed) {
    CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    CellComplex::by_cells(s, {a, b});
    const std::vector<FaceHandle> faces = Shell::faces(s, Cell::outer_shell(s, b));
    const ShellHandle again = Shell::by_faces(s, faces);
    EXPECT_TRUE(Shell::is_closed(s, again));
    EXPECT_DOUBLE_EQ(Shell::volume(s, again), 1.0);
}

// A shed roof after assembly holds a side with two corners, walked there and
// back along two edges between the same vertices: the roof and a box beside
// it, in one shell, orient part by part.
TEST_F(ShellSidesTest, FoldedFaceKeepsTheOrientationOfItsPart) {
    for (const double at : {-3.0, -1.0, 5.0})
        for (const bool roof_first : {true, false}) {
            CellHandle roof = Cell::shed_roof(s, polygon(s, {{0, 1.5, 1}, {2, 1.5, 1}, {2, 2.5, 1}, {0, 2.5, 1}}), 1.0);
            CellComplex::by_cells(s, {roof});
            std::vector<FaceHandle> faces = Shell::faces(s, Cell::outer_shell(s, roof));
            const std::vector<FaceHandle> boxed = Shell::faces(s, Cell::outer_shell(s, box(s, {at, 0, 0})));
            faces.insert(roof_first ? faces.end() : faces.begin(), boxed.begin(), boxed.end());
            const ShellHandle sh = Shell::by_faces(s, faces);
            ASSERT_TRUE(Shell::is_closed(s, sh));
            EXPECT_NEAR(Shell::volume(s, sh), 2.0, 1e-12) << at << " " << roof_first;
        }
}

}  // namespace

// The checks a far result passes before it is given: closed, no two vertex
// records at one place, the volume its faces enclose as written is its cell
// volume, and the operands' volumes bound it.
#include <gtest/gtest.h>

#include "boolean/result_checks.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "topology/face.h"
#include "topology/shell.h"

namespace vf {
namespace {

using namespace vf::testing;
using Op = BooleanOperation;

const Point3 kFar{1e9, -5e8, 2.5e8};

Point3 far(Point3 p) { return vec::add(kFar, p); }

TEST(FarResultChecks, ABoxIsTrustedWithinWhatItsOperandsAllow) {
    TopologyStore s;
    const CellHandle box = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    const CellHandle half = box_between(s, far({0, 0, 0}), far({1, 1, 0.5}));
    const CellHandle big = box_between(s, far({0, 0, 0}), far({2, 2, 2}));
    EXPECT_TRUE(Boolean::trustworthy(s, box, {box, half, Op::Union}));
    EXPECT_TRUE(Boolean::trustworthy(s, box, {big, box, Op::Intersection}));
    EXPECT_TRUE(Boolean::trustworthy(s, half, {box, half, Op::Intersection}));
    EXPECT_TRUE(Boolean::trustworthy(s, half, {box, half, Op::Difference}));
    // A union smaller than an operand, an intersection larger than one, a
    // difference larger than its first operand or smaller than the two allow.
    EXPECT_FALSE(Boolean::trustworthy(s, half, {box, half, Op::Union}));
    EXPECT_FALSE(Boolean::trustworthy(s, box, {big, half, Op::Intersection}));
    EXPECT_FALSE(Boolean::trustworthy(s, box, {half, half, Op::Difference}));
    EXPECT_FALSE(Boolean::trustworthy(s, half, {big, half, Op::Difference}));
    // Operands that are not closed bound nothing.
    EXPECT_TRUE(Boolean::trustworthy(s, half, {box, half, Op::Union, false}));
}

// A face turned inside out: the shell is closed and its volume, each part
// oriented by itself, is still the box's; the faces as written enclose less.
TEST(FarResultChecks, FacesWrittenTheWrongWayRoundAreNotTrusted) {
    TopologyStore s;
    const CellHandle box = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    std::vector<FaceHandle> faces = Cell::faces(s, box);
    faces[1] = Face::flip(s, faces[1]);
    // The flipped face has the same vertices, so the shell still closes by edges.
    const CellHandle turned = s.add_cell(Shell::by_faces(s, faces), {});
    ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, turned)));
    EXPECT_FALSE(Boolean::trustworthy(s, turned, {box, box, Op::Union}));
}

// Two boxes meeting at a corner, each with its own vertex there: closed by
// edges, but a mesh welded by position would pass that corner twice.
TEST(FarResultChecks, TwoVertexRecordsAtOnePlaceAreNotTrusted) {
    TopologyStore s;
    const CellHandle a = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    const CellHandle b = box_between(s, far({1, 1, 1}), far({2, 2, 2}));
    std::vector<FaceHandle> faces = Cell::faces(s, a);
    for (FaceHandle f : Cell::faces(s, b)) faces.push_back(f);
    const CellHandle both = s.add_cell(Shell::by_faces(s, faces), {});
    ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, both)));
    EXPECT_FALSE(Boolean::trustworthy(s, both, {a, b, Op::Union}));
}

// A box with one corner pushed out of its three faces' planes, by far more
// than the welding moves a corner: closed, but folded.
TEST(FarResultChecks, AFoldedFaceIsNotTrusted) {
    TopologyStore s;
    Corners c;
    for (int i = 0; i < 8; ++i) c[i] = far({i & 1 ? 1.0 : 0.0, i & 2 ? 1.0 : 0.0, i & 4 ? 1.0 : 0.0});
    const CellHandle box = hexahedron(s, c);
    EXPECT_TRUE(Boolean::trustworthy(s, box, {box, box, Op::Union}));
    c[7] = far({1.0, 1.0, 1.01});
    const CellHandle bent = hexahedron(s, c);
    ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, bent)));
    EXPECT_FALSE(Boolean::trustworthy(s, bent, {bent, bent, Op::Union, false}));
}

// A face and its flipped copy: a closed shell of two faces back to back,
// enclosing nothing, which the operands' volumes would allow for a
// difference of a box with itself.
TEST(FarResultChecks, FacesBackToBackAreNotTrusted) {
    TopologyStore s;
    const CellHandle box = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    const FaceHandle face =
        Face::by_vertices(s, s.add_vertices({far({0, 0, 0}), far({1, 0, 0}), far({1, 1, 0}), far({0, 1, 0})}));
    const CellHandle flat = s.add_cell(Shell::by_faces(s, {face, Face::flip(s, face)}), {});
    ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, flat)));
    EXPECT_FALSE(Boolean::trustworthy(s, flat, {box, box, Op::Difference}));
}

}  // namespace
}  // namespace vf

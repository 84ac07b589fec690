// The checks a far result passes before it is given: closed, its mesh
// welded by position closed (two vertex records at one place only where the
// solid touches itself), the volume its faces enclose as written is its cell
// volume, and the operands' volumes bound it.
#include <gtest/gtest.h>

#include <algorithm>

#include "boolean/result_checks.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"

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

// One shell of both boxes' faces, each box with its own vertices.
CellHandle both_boxes(TopologyStore& s, CellHandle a, CellHandle b) {
    std::vector<FaceHandle> faces = Cell::faces(s, a);
    for (FaceHandle f : Cell::faces(s, b)) faces.push_back(f);
    return s.add_cell(Shell::by_faces(s, faces), {});
}

// Boxes meeting along an edge or at a corner, each with its own vertices
// there: the solid touches itself, and its mesh welded by position walks the
// edges there twice each way, the fans round each vertex meeting only there.
// Meeting on a face they lie back to back there, which no solid does.
TEST(FarResultChecks, TwoVertexRecordsAtOnePlaceAreTrustedOnlyWhereTheSolidTouchesItself) {
    TopologyStore s;
    const CellHandle a = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    for (const Point3 at : {Point3{1, 1, 1}, Point3{1, 0, 1}, Point3{0, 1, -1}}) {
        const CellHandle b = box_between(s, far(at), far(vec::add(at, {1, 1, 1})));
        const CellHandle both = both_boxes(s, a, b);
        ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, both)));
        EXPECT_TRUE(Boolean::trustworthy(s, both, {a, b, Op::Union}));
    }
    const CellHandle b = box_between(s, far({0, 0, 1}), far({1, 1, 2}));
    const CellHandle stacked = both_boxes(s, a, b);
    ASSERT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, stacked)));
    EXPECT_FALSE(Boolean::trustworthy(s, stacked, {a, b, Op::Union}));
}

// Two boxes stacked, the faces between them left out: welded by position the
// mesh closes, but the vertices where they meet should have been one each,
// and the shell is open along that crack.
TEST(FarResultChecks, ACrackIsNotTrusted) {
    TopologyStore s;
    const CellHandle a = box_between(s, far({0, 0, 0}), far({1, 1, 1}));
    const CellHandle b = box_between(s, far({0, 0, 1}), far({1, 1, 2}));
    std::vector<FaceHandle> faces;
    for (FaceHandle f : Cell::faces(s, a)) {
        const std::vector<VertexHandle> corners = Face::vertices(s, f);
        const bool top = std::ranges::all_of(corners, [&](VertexHandle v) { return Vertex::point(s, v).z > kFar.z + 0.5; });
        if (!top) faces.push_back(f);
    }
    for (FaceHandle f : Cell::faces(s, b)) {
        const std::vector<VertexHandle> corners = Face::vertices(s, f);
        const bool bottom = std::ranges::all_of(corners, [&](VertexHandle v) { return Vertex::point(s, v).z < kFar.z + 1.5; });
        if (!bottom) faces.push_back(f);
    }
    ASSERT_EQ(faces.size(), 10u);
    const CellHandle cracked = s.add_cell(Shell::by_faces(s, faces), {});
    EXPECT_FALSE(Boolean::trustworthy(s, cracked, {a, b, Op::Union}));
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

// A cell's faces read the way its shells hold them: which faces the Boolean
// reads against their own winding.
#include <gtest/gtest.h>

#include <algorithm>

#include "boolean/input_orientation.h"
#include "builders.h"
#include "topology/cell_complex.h"

namespace vf {
namespace {

using namespace vf::testing;

std::vector<std::uint8_t> reversed_of(const TopologyStore& s, CellHandle c) {
    const std::vector<FaceHandle> faces = Cell::faces(s, c);
    return Boolean::faces_to_reverse(s, c, faces, Boolean::read_faces(s, faces));
}

// Box faces: bottom, top, y-min, x-max, y-max, x-min.
constexpr std::size_t kXMin = 5;

TEST(InputOrientation, TheNeighboursFaceOfAnAssembledCellIsReadReversed) {
    TopologyStore s;
    const CellHandle a = box(s, {0, 0, 0}), b = box(s, {1, 0, 0});
    CellComplex::by_cells(s, {a, b});
    EXPECT_TRUE(reversed_of(s, a).empty());
    std::vector<std::uint8_t> want(6, 0);
    want[kXMin] = 1;
    EXPECT_EQ(reversed_of(s, b), want);
}

// A part whose faces disagree is turned to enclose positive volume, or
// negative in a cavity; a closed shell whose faces agree is read as wound
// unless it encloses its volume the wrong way, and then turned whole.
TEST(InputOrientation, APartIsTurnedWhenItsFacesDisagreeOrAllFaceIn) {
    TopologyStore s;
    std::vector<FaceHandle> out = prism_faces(s, rectangle(4, 4), 4), in;
    for (FaceHandle f : prism_faces(s, rectangle(1, 1), 1, {1, 1, 1})) in.push_back(Face::flip(s, f));
    auto cell = [&](std::vector<FaceHandle> outer, std::vector<FaceHandle> inner) {
        return s.add_cell(Shell::by_faces(s, std::move(outer)), {Shell::by_faces(s, std::move(inner))});
    };
    EXPECT_TRUE(reversed_of(s, cell(out, in)).empty());
    std::vector<FaceHandle> inward;
    for (FaceHandle f : out) inward.push_back(Face::flip(s, f));
    std::vector<std::uint8_t> outer_turned(12, 0);
    std::fill(outer_turned.begin(), outer_turned.begin() + 6, 1);
    EXPECT_EQ(reversed_of(s, cell(inward, in)), outer_turned);
    // The cavity's shell as the outer shell of a cell of its own, and the
    // outer one as its cavity: both turned.
    EXPECT_EQ(reversed_of(s, cell(in, out)), std::vector<std::uint8_t>(12, 1));
    // One face of each shell turned the other way: that face alone.
    std::vector<FaceHandle> out_one = out, in_one = in;
    out_one[1] = Face::flip(s, out[1]);
    in_one[3] = Face::flip(s, in[3]);
    std::vector<std::uint8_t> want(12, 0);
    want[1] = want[6 + 3] = 1;
    EXPECT_EQ(reversed_of(s, cell(out_one, in_one)), want);
    // Five faces of the outer shell turned inward: they are read reversed,
    // the one left outward as it is.
    std::vector<FaceHandle> five = inward;
    five[2] = out[2];
    want.assign(12, 0);
    for (std::size_t i : {0, 1, 3, 4, 5}) want[i] = 1;
    EXPECT_EQ(reversed_of(s, cell(five, in)), want);
}

TEST(InputOrientation, FacesThatDoNotMeetTwiceAtEverySideAreReadAsWound) {
    TopologyStore s;
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1);
    faces[0] = Face::flip(s, faces[0]);
    faces.pop_back();
    EXPECT_TRUE(reversed_of(s, s.add_cell(s.add_shell(faces, true), {})).empty());
}

}  // namespace
}  // namespace vf

// Boolean outcomes other than general clipping: cells apart, the box
// shortcut, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "boolean/boolean.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "topology/shell.h"
#include "topology/vertex.h"

namespace vf {
namespace {

using namespace vf::testing;
using Op = BooleanOperation;

CellHandle cell_of(const BooleanResult& r) {
    EXPECT_TRUE(r.success) << r.message;
    // A success must carry no text, so a message left over from an abandoned attempt also fails
    // the test.
    EXPECT_TRUE(r.message.empty());
    return r.result->as<TopologyKind::Cell>();
}

TEST(BooleanApart, UnionJoinsTheFaceListsIntersectionFailsDifferenceIsA) {
    TopologyStore s;
    const CellHandle a = prism(s, kUnitSquare(), 1.0);
    const CellHandle b = prism(s, kUnitSquare(), 1.0, {5, 0, 0});
    // The expected order is a's faces and then b's, as the very same handles: a union of cells
    // that are apart reuses the faces instead of copying them.
    std::vector<FaceHandle> both = Cell::faces(s, a);
    for (FaceHandle f : Cell::faces(s, b)) both.push_back(f);

    const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
    EXPECT_EQ(Cell::faces(s, u), both);
    EXPECT_DOUBLE_EQ(Cell::volume(s, u), 2.0);

    const BooleanResult i = Boolean::perform_operation(s, a, b, Op::Intersection);
    EXPECT_FALSE(i.success);
    EXPECT_FALSE(i.result);
    // The wording tells the branches apart: touching boxes report only "No intersection", and an
    // empty clipping result has a message of its own.
    EXPECT_EQ(i.message, "No intersection - cells do not overlap");

    // Any code past Intersection acts as Difference.
    for (auto code : {Op::Difference, static_cast<Op>(7)}) {
        // The difference must hand back a itself, so the cell count may not grow; a copy with
        // equal faces would fail both checks.
        const std::size_t cells_before = s.stats()[5];
        EXPECT_EQ(cell_of(Boolean::perform_operation(s, a, b, code)), a);
        EXPECT_EQ(s.stats()[5], cells_before);
    }
}

// A row gives two boxes by their low and high corners and the operation. Rows that expect a
// failure leave lo and hi empty and set the message instead.
struct BoxCase {
    const char* name;
    Point3 alo, ahi, blo, bhi;
    Op op;
    // The single box expected, or the failure message when `message` is set.
    Point3 lo, hi;
    const char* message = nullptr;
};

class BoxShortcut : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxShortcut, ResultIsOneNewBoxOrTheMessage) {
    const BoxCase& c = GetParam();
    TopologyStore s;
    const CellHandle a = box_between(s, c.alo, c.ahi);
    const CellHandle b = box_between(s, c.blo, c.bhi);
    // Stops here if the input is not seen as a box, because the checks below would then be testing
    // the clipping road.
    ASSERT_TRUE(Boolean::is_axis_aligned_box(s, a));
    const BooleanResult r = Boolean::perform_operation(s, a, b, c.op);
    if (c.message) {
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, c.message);
        return;
    }
    const CellHandle out = cell_of(r);
    // The result is a new cell even where it has the same extent as a, as in the contained union.
    // Only cells that are apart get a's own handle back.
    EXPECT_NE(out, a);
    EXPECT_EQ(Cell::faces(s, out).size(), 6u);
    EXPECT_TRUE(Boolean::is_axis_aligned_box(s, out));
    const BoundingBox bb = Cell::bounding_box(s, out);
    // Compared exactly, without a tolerance: the bounds of a result box are bounds of the input
    // boxes, not computed crossings. The bounding box lists the three minima first, then the three
    // maxima.
    EXPECT_EQ((Point3{bb[0], bb[1], bb[2]}), c.lo);
    EXPECT_EQ((Point3{bb[3], bb[4], bb[5]}), c.hi);
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, out)));
    EXPECT_DOUBLE_EQ(Cell::volume(s, out), (c.hi.x - c.lo.x) * (c.hi.y - c.lo.y) * (c.hi.z - c.lo.z));
}

// The union rows have one box holding the other, or two that line up in y and z and meet or
// overlap in x. An intersection runs from the larger low to the smaller high: x from max(0, 1) = 1
// to min(2, 3) = 2. A difference leaves one box when b covers a in two axes and one end of the
// third: b starting at x = 1 leaves x from 0 to 1. Where b covers all of a, nothing is left and
// the operation fails.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxShortcut,
    ::testing::Values(
        BoxCase{"union_sharing_a_face", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}, Op::Union, {0, 0, 0}, {2, 1, 1}},
        BoxCase{"union_lined_up_overlapping", {0, 0, 0}, {2, 1, 1}, {1, 0, 0}, {3, 1, 1}, Op::Union, {0, 0, 0}, {3, 1, 1}},
        BoxCase{"union_containing", {0, 0, 0}, {2, 2, 2}, {-1, -1, -1}, {3, 3, 3}, Op::Union, {-1, -1, -1}, {3, 3, 3}},
        BoxCase{"union_contained", {0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 2}, Op::Union, {0, 0, 0}, {4, 4, 4}},
        BoxCase{"intersection_overlap", {0, 0, 0}, {2, 2, 2}, {1, -1, -1}, {3, 3, 3}, Op::Intersection, {1, 0, 0}, {2, 2, 2}},
        BoxCase{"intersection_touching", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}, Op::Intersection, {}, {}, "No intersection"},
        BoxCase{"difference_touching_is_a", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}, Op::Difference, {0, 0, 0}, {1, 1, 1}},
        BoxCase{"difference_upper_slab_x", {0, 0, 0}, {2, 2, 2}, {1, -1, -1}, {3, 3, 3}, Op::Difference, {0, 0, 0}, {1, 2, 2}},
        BoxCase{"difference_lower_slab_y", {0, 0, 0}, {2, 2, 2}, {-1, -1, -1}, {3, 0.5, 3}, Op::Difference, {0, 0.5, 0}, {2, 2, 2}},
        BoxCase{"difference_upper_slab_z", {0, 0, 0}, {2, 2, 2}, {-1, -1, 1.5}, {3, 3, 3}, Op::Difference, {0, 0, 0}, {2, 2, 1.5}},
        BoxCase{"difference_b_holds_a", {0, 0, 0}, {2, 2, 2}, {-1, -1, -1}, {3, 3, 3}, Op::Difference, {}, {},
                "Boolean operation resulted in empty geometry"},
        BoxCase{"difference_identical", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {2, 2, 2}, Op::Difference, {}, {},
                "Boolean operation resulted in empty geometry"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs whose exact result is not one box leave the shortcut: the result is
// made of pieces (more than six faces) and has the true volume.
TEST(BoxShortcut, PairsWithoutABoxResultAreClipped) {
    struct Pair {
        Point3 alo, ahi, blo, bhi;
        Op op;
        double volume;
    };
    // The volumes by hand: slabs 0.5 wide on each side give 2 * (0.5 * 2 * 2) = 4. The corner
    // overlap is a unit cube, so the union is 8 + 8 - 1 = 15 and the difference 8 - 1 = 7. The
    // cavity leaves 64 - 1 = 63, and the offset boxes share no volume, so 1 + 1 = 2.
    const Pair pairs[] = {
        {{0, 0, 0}, {2, 2, 2}, {0.5, -1, -1}, {1.5, 3, 3}, Op::Difference, 4.0},  // two slabs
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, Op::Union, 15.0},              // corner overlap
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, Op::Difference, 7.0},
        {{0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 2}, Op::Difference, 63.0},         // a cavity
        {{0, 0, 0}, {1, 1, 1}, {1, 0.5, 0}, {2, 1.5, 1}, Op::Union, 2.0},           // touching, offset
    };
    for (const Pair& p : pairs) {
        TopologyStore s;
        const CellHandle out = cell_of(Boolean::perform_operation(s, box_between(s, p.alo, p.ahi),
                                                                  box_between(s, p.blo, p.bhi), p.op));
        // A shortcut result has exactly six faces, so more than six shows that the pair was
        // clipped.
        EXPECT_GT(Cell::faces(s, out).size(), 6u);
        EXPECT_NEAR(Cell::volume(s, out), p.volume, 1e-12);
        EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, out)));
    }
}

TEST(BoxShortcut, ACavityBecomesAnInnerShell) {
    TopologyStore s;
    // The turned box reaches at most sqrt(1 + 0.25 + 0.25), about 1.22, from the centre, while the
    // walls are 2 away. It therefore stays strictly inside and cuts no outer face.
    const CellHandle out = cell_of(Boolean::perform_operation(
        s, box_between(s, {0, 0, 0}, {4, 4, 4}), turned_box(s, {2, 2, 2}, {1, 0.5, 0.5}, 30, 10), Op::Difference));
    // The count must hold before the second shell is indexed below.
    ASSERT_EQ(Cell::shells(s, out).size(), 2u);
    EXPECT_TRUE(Shell::is_closed(s, Cell::shells(s, out)[1]));
    EXPECT_NEAR(Cell::volume(s, out), 64.0 - 1.0 * 2 * 1 * 1, 1e-12);
}

TEST(BoxShortcut, ANormalTiltedBeyondTheToleranceIsNoBox) {
    TopologyStore s;
    // A turn of 1e-7 degrees tilts the side normals by about 1.7e-9 radians, which is too much;
    // 1e-12 degrees, about 1.7e-14 radians, still passes. The tolerance lies between the two.
    EXPECT_FALSE(Boolean::is_axis_aligned_box(s, turned_box(s, {0, 0, 0}, {1, 1, 1}, 1e-7)));
    EXPECT_TRUE(Boolean::is_axis_aligned_box(s, turned_box(s, {0, 0, 0}, {1, 1, 1}, 1e-12)));
    // The prism's caps are square to the z axis, but its five sides cannot all follow the x and y
    // axes.
    EXPECT_FALSE(Boolean::is_axis_aligned_box(s, prism(s, regular_polygon(5, 1.0), 1.0)));
}

// Cells that are not boxes, so that every case goes the clipping road.
TEST(BooleanClipping, IdenticalAndTouchingCells) {
    TopologyStore s;
    const CellHandle a = prism(s, kL, 1.0);
    const CellHandle twin = prism(s, kL, 1.0);
    const CellHandle above = prism(s, kL, 1.0, {0, 0, 1});
    // The L covers 3 * 1 + 1 * 2 = 5, and the height is 1.
    const double v = 5.0;
    // All faces of the twins coincide. Keeping both copies would double the volume to 10 and
    // keeping neither would leave nothing, so one of each pair must survive.
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, twin, Op::Union))), v, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, twin, Op::Intersection))), v, 1e-12);
    EXPECT_EQ(Boolean::perform_operation(s, a, twin, Op::Difference).message,
              "Boolean operation resulted in empty geometry");

    const CellHandle u = cell_of(Boolean::perform_operation(s, a, above, Op::Union));
    // The cells meet in the plane z = 1. The shell closes only if the two faces lying back to back
    // there are both gone.
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, u)));
    EXPECT_NEAR(Cell::volume(s, u), 2 * v, 1e-12);
    // Cells that touch are not treated as apart: they go through clipping and fail with its
    // message for an empty result.
    EXPECT_EQ(Boolean::perform_operation(s, a, above, Op::Intersection).message,
              "Boolean operation resulted in empty geometry");
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, above, Op::Difference))), v, 1e-12);
}

TEST(BooleanClipping, AnEmptyIntersectionKeepsWhatItMadeAndFails) {
    TopologyStore s;
    // Bounding boxes overlap, the solids do not.
    const CellHandle a = pyramid(s, regular_polygon(4, 1.0), 0.0, 1.0, 0.0, 0.0);
    // The bases are diamonds: the first keeps x + y at most 1, the second at least 2.4 - 1 = 1.4,
    // so the solids stay clear of each other. Their bounding boxes still share x and y from 0.2 to
    // 1, so the early test for cells apart does not catch them.
    const CellHandle b = pyramid(s, regular_polygon(4, 1.0, 1.2, 1.2), 0.0, 1.0, 1.2, 1.2);
    const BooleanResult r = Boolean::perform_operation(s, a, b, Op::Intersection);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Boolean operation resulted in empty geometry");
    // After the failed intersection the same store and the same cells still give a correct union.
    const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
    EXPECT_NEAR(Cell::volume(s, u), 2 * Cell::volume(s, a), 1e-12);
}

TEST(BooleanBadInput, DegenerateFacesAreLeftOut) {
    TopologyStore s;
    // A box whose first face has its corners on one line: no plane, so it
    // splits nothing and is kept nowhere, while the other faces still count.
    std::vector<FaceHandle> faces = prism_faces(s, kUnitSquare(), 1.0);
    // Placed first, so a degenerate face is the first one met when the faces are read in order.
    faces.insert(faces.begin(), polygon(s, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}));
    const CellHandle a = s.add_cell(Shell::by_faces(s, faces), {});
    const CellHandle b = turned_box(s, {1, 1, 0.5}, {0.5, 0.5, 1}, 45);
    const double i = Cell::volume(s, cell_of(Boolean::perform_operation(s, a, b, Op::Intersection)));
    // The turned box has a diamond of area 1 centred on the corner (1, 1) as its section. A
    // quarter of it lies within the unit square, over the full height of 1, giving 0.25. The
    // differences follow: 1 - 0.25 = 0.75, and 2 - 0.25 = 1.75.
    EXPECT_NEAR(i, 0.25, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, b, Op::Difference))), 0.75, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, b, a, Op::Difference))), 1.75, 1e-12);
}

TEST(BooleanBadInput, ANaNCornerCountsAsApart) {
    TopologyStore s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CellHandle a = box_between(s, {0, 0, 0}, {1, 1, 1});
    // Only the apex has a NaN x; the base corners are finite and surround the origin, so with an
    // ordinary apex the bounding boxes would overlap.
    const CellHandle b = pyramid(s, regular_polygon(3, 1.0), 0.0, 1.0, nan, 0.0);
    EXPECT_EQ(Boolean::perform_operation(s, a, b, Op::Intersection).message, "No intersection - cells do not overlap");
    // As for any cells that are apart, the difference is the first cell itself, whichever of the
    // two holds the NaN.
    EXPECT_EQ(cell_of(Boolean::perform_operation(s, a, b, Op::Difference)), a);
    EXPECT_EQ(cell_of(Boolean::perform_operation(s, b, a, Op::Difference)), b);
    EXPECT_TRUE(Boolean::perform_operation(s, a, b, Op::Union).success);
}

TEST(BooleanBadInput, StaleHandlesAreRefusedBeforeAnythingIsMade) {
    TopologyStore s;
    const CellHandle a = box_between(s, {0, 0, 0}, {1, 1, 1});
    const auto before = s.stats();
    // One handle has an id that was not given out, the other a real id with a second number that
    // does not match. They stand in different argument places, so both arguments must be checked.
    EXPECT_THROW(Boolean::perform_operation(s, a, CellHandle{a.id + 100, 0}, Op::Union), StaleHandleError);
    EXPECT_THROW(Boolean::perform_operation(s, CellHandle{a.id, 9}, a, Op::Union), StaleHandleError);
    // Equal counts show that the check comes before the first write to the store.
    EXPECT_EQ(s.stats(), before);
}

TEST(BooleanBadInput, ACellWithoutFacesIsEmpty) {
    TopologyStore s;
    // The turn by 10 degrees keeps this cell off the box shortcut. Its half sizes of 1 give a
    // volume of 2 * 2 * 2 = 8.
    const CellHandle a = turned_box(s, {0, 0, 0}, {1, 1, 1}, 10);
    const CellHandle empty = s.add_cell(Shell::by_faces(s, {}), {});
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, empty, Op::Union))), 8.0, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, empty, Op::Difference))), 8.0, 1e-12);
    // The message is the one from clipping, so a cell without faces is not reported as lying apart
    // from the other.
    EXPECT_EQ(Boolean::perform_operation(s, a, empty, Op::Intersection).message,
              "Boolean operation resulted in empty geometry");
}

}  // namespace
}  // namespace vf

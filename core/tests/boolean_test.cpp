// Boolean operations: cells apart, the box shortcut, bad input, and results
// of the clipping held against exact set volumes (every result a closed cell
// whose volume is the union, intersection or difference volume).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>

#include "boolean/boolean.h"
#include "boolean_checks.h"
#include "boolean_solids.h"
#include "shapes/cell_shapes.h"
#include "topology/cell.h"
#include "topology/shell.h"
#include "topology/vertex.h"

namespace vf {
namespace {

using namespace vf::testing;
using Op = BooleanOperation;

// Builds pairs of solids in a TopologyStore, runs Boolean::perform_operation on them and judges
// the answer by volume, closed shells, messages and store counts. Cells apart are answered from
// the operands' own faces or handle, box pairs whose result is one box give a new box, and other
// pairs are clipped into pieces. Expected volumes come from closed forms where there is one,
// otherwise from the ties between union, intersection and difference. The last part repeats one
// pair at many sizes and distances and compares it with the same pair at the origin. Operands,
// results and measurements must share one store, because handles are looked up there.
TEST(BooleanApart, UnionJoinsTheFaceListsIntersectionFailsDifferenceIsA) {
    TopologyStore s;
    const CellHandle a = prism(s, kUnitSquare(), 1.0);
    const CellHandle b = prism(s, kUnitSquare(), 1.0, {5, 0, 0});
    // Gathered before the union is made, first a's faces and then b's. The comparison below is by
    // handle and in order, so the union has to reuse the existing faces; copies with the same
    // geometry would not pass.
    std::vector<FaceHandle> both = Cell::faces(s, a);
    for (FaceHandle f : Cell::faces(s, b)) both.push_back(f);

    const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
    EXPECT_EQ(Cell::faces(s, u), both);
    EXPECT_DOUBLE_EQ(Cell::volume(s, u), 2.0);

    const BooleanResult i = Boolean::perform_operation(s, a, b, Op::Intersection);
    EXPECT_FALSE(i.success);
    EXPECT_FALSE(i.result);
    EXPECT_EQ(i.message, "No intersection - cells do not overlap");

    // Any code past Intersection acts as Difference.
    for (auto code : {Op::Difference, static_cast<Op>(7)}) {
        // Read afresh for each code, so that each call is measured alone. With the returned handle
        // equal to a, the unchanged count shows that a difference of cells apart adds no cell.
        const std::size_t cells_before = s.stats()[5];
        EXPECT_EQ(cell_of(Boolean::perform_operation(s, a, b, code)), a);
        EXPECT_EQ(s.stats()[5], cells_before);
    }
}

// One row of the box table. The operands are given by their low and high corners. A row that
// expects failure leaves lo and hi as {} and sets message; the message comes last with a null
// default so that rows expecting a box can omit it.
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
    // A hard stop, because the rest of the test is about boxes and would say nothing if the
    // builder's cell were not recognised as one.
    ASSERT_TRUE(Boolean::is_axis_aligned_box(s, a));
    const BooleanResult r = Boolean::perform_operation(s, a, b, c.op);
    if (c.message) {
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, c.message);
        return;
    }
    const CellHandle out = cell_of(r);
    // The result is a new cell even where the set is a itself, as in difference_touching_is_a.
    // This differs from cells apart, where a difference hands back a's own handle.
    EXPECT_NE(out, a);
    EXPECT_EQ(Cell::faces(s, out).size(), 6u);
    EXPECT_TRUE(Boolean::is_axis_aligned_box(s, out));
    // The bounding box holds the three low coordinates first and then the three high ones. The
    // corners are compared exactly, without a tolerance, since each expected coordinate is also a
    // coordinate of one of the operands.
    const BoundingBox bb = Cell::bounding_box(s, out);
    EXPECT_EQ((Point3{bb[0], bb[1], bb[2]}), c.lo);
    EXPECT_EQ((Point3{bb[3], bb[4], bb[5]}), c.hi);
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, out)));
    EXPECT_DOUBLE_EQ(Cell::volume(s, out), (c.hi.x - c.lo.x) * (c.hi.y - c.lo.y) * (c.hi.z - c.lo.z));
}

// Each pair is chosen so that the exact result is one box or nothing. In difference_upper_slab_x,
// b covers all of a's y and z range and x from 1 on, so a keeps x from 0 to 1 and the volume is 1
// * 2 * 2 = 4. If b left part of a's y or z range uncovered, the remainder would not be a box.
// Boxes that only touch fail an intersection with a shorter message than cells apart do.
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
    // The volumes follow by counting. The slabs are 0.5 * 2 * 2 each, together 4. The corner
    // overlap is a unit cube, so the union is 8 + 8 - 1 = 15 and the difference 8 - 1 = 7. The
    // cavity leaves 64 - 1 = 63, and the offset cubes share no volume, so they add up to 2.
    const Pair pairs[] = {
        {{0, 0, 0}, {2, 2, 2}, {0.5, -1, -1}, {1.5, 3, 3}, Op::Difference, 4.0},  // two slabs
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, Op::Union, 15.0},              // corner overlap
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, Op::Difference, 7.0},
        {{0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 2}, Op::Difference, 63.0},         // a cavity
        {{0, 0, 0}, {1, 1, 1}, {1, 0.5, 0}, {2, 1.5, 1}, Op::Union, 2.0},           // touching, offset
    };
    for (const Pair& p : pairs) {
        TopologyStore s;
        // Both operands are built inside the argument list, in an order the language leaves open.
        // The checks below do not depend on which cell enters the store first.
        const CellHandle out = cell_of(Boolean::perform_operation(s, box_between(s, p.alo, p.ahi),
                                                                  box_between(s, p.blo, p.bhi), p.op));
        EXPECT_GT(Cell::faces(s, out).size(), 6u);
        EXPECT_NEAR(Cell::volume(s, out), p.volume, 1e-12);
        EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, out)));
    }
}

TEST(BoxShortcut, ACavityBecomesAnInnerShell) {
    TopologyStore s;
    // The turned box has half sizes 1, 0.5 and 0.5, so its corners lie about 1.22 from the centre
    // while the walls are 2 away. It therefore stays strictly inside whatever its angles, and the
    // hole cannot break through the outer shell.
    const CellHandle out = cell_of(Boolean::perform_operation(
        s, box_between(s, {0, 0, 0}, {4, 4, 4}), turned_box(s, {2, 2, 2}, {1, 0.5, 0.5}, 30, 10), Op::Difference));
    // Stops the test before the index [1] below if there is no second shell.
    ASSERT_EQ(Cell::shells(s, out).size(), 2u);
    EXPECT_TRUE(Shell::is_closed(s, Cell::shells(s, out)[1]));
    // The removed box measures 2 * 1 * 1, twice its half sizes, which leaves 62.
    EXPECT_NEAR(Cell::volume(s, out), 64.0 - 1.0 * 2 * 1 * 1, 1e-12);
}

TEST(BoxShortcut, ANormalTiltedBeyondTheToleranceIsNoBox) {
    TopologyStore s;
    // Angles are in degrees, so 1e-7 is about 1.7e-9 radians and 1e-12 about 1.7e-14. The
    // tolerance on the normals has to lie between the two: the first tilt must be seen, the second
    // must pass as rounding.
    EXPECT_FALSE(Boolean::is_axis_aligned_box(s, turned_box(s, {0, 0, 0}, {1, 1, 1}, 1e-7)));
    EXPECT_TRUE(Boolean::is_axis_aligned_box(s, turned_box(s, {0, 0, 0}, {1, 1, 1}, 1e-12)));
    EXPECT_FALSE(Boolean::is_axis_aligned_box(s, prism(s, regular_polygon(5, 1.0), 1.0)));
}

// Cells that are not boxes, so that every case goes the clipping road.
TEST(BooleanClipping, IdenticalAndTouchingCells) {
    TopologyStore s;
    // The twin has the same shape in the same place but its own faces, so that coinciding faces
    // have to be matched by geometry and not by handle. The third cell is moved up by its own
    // height and meets a only in the plane z = 1. All calls use a in the same store, so the test
    // also relies on operations leaving their operands usable.
    const CellHandle a = prism(s, kL, 1.0);
    const CellHandle twin = prism(s, kL, 1.0);
    const CellHandle above = prism(s, kL, 1.0, {0, 0, 1});
    const double v = 5.0;
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, twin, Op::Union))), v, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, twin, Op::Intersection))), v, 1e-12);
    EXPECT_EQ(Boolean::perform_operation(s, a, twin, Op::Difference).message,
              "Boolean operation resulted in empty geometry");

    const CellHandle u = cell_of(Boolean::perform_operation(s, a, above, Op::Union));
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, u)));
    EXPECT_NEAR(Cell::volume(s, u), 2 * v, 1e-12);
    // The common part is a flat L without volume, which counts as empty. The boxes still touch, so
    // the message is the one for empty geometry and not the one for cells apart.
    EXPECT_EQ(Boolean::perform_operation(s, a, above, Op::Intersection).message,
              "Boolean operation resulted in empty geometry");
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, above, Op::Difference))), v, 1e-12);
}

TEST(BooleanClipping, AnEmptyIntersectionKeepsWhatItMadeAndFails) {
    TopologyStore s;
    // Bounding boxes overlap, the solids do not.
    const CellHandle a = pyramid(s, regular_polygon(4, 1.0), 0.0, 1.0, 0.0, 0.0);
    // The same pyramid moved by 1.2 in x and y, base and tip alike. Being congruent and disjoint,
    // the two must unite to exactly twice the volume of a.
    const CellHandle b = pyramid(s, regular_polygon(4, 1.0, 1.2, 1.2), 0.0, 1.0, 1.2, 1.2);
    const BooleanResult r = Boolean::perform_operation(s, a, b, Op::Intersection);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Boolean operation resulted in empty geometry");
    // Run after the failure in the same store, which shows that the failed intersection left both
    // operands fit for use.
    const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
    EXPECT_NEAR(Cell::volume(s, u), 2 * Cell::volume(s, a), 1e-12);
}

// A result used again with one of its operands: the two share boundary, and
// the answer is that of the same set made from the fresh pair.
TEST(BooleanReuse, AResultWithItsOwnOperandGivesTheSetOfTheFreshPair) {
    TopologyStore s;
    // A cone of six sides and a box: the union's faces are many enough that
    // its tree is first divided by a plane through the box's -x side, where
    // the box's side comes again in the difference.
    const CellHandle cone = Cell::cone(s, {0, 0, 0}, 6, 1.0, 1.0);
    const CellHandle box = Cell::box_cell(s, {-0.3, -0.6, -0.5}, 2.0, 1.0, 1.0);
    const double fresh = Cell::volume(s, cell_of(Boolean::perform_operation(s, cone, box, Op::Difference)));
    // The fixed number anchors the fresh difference itself. The later checks only compare results
    // with each other, so an error common to all of them would otherwise go unseen.
    EXPECT_NEAR(fresh, 0.4250162575442278, 1e-12);
    const CellHandle u = cell_of(Boolean::perform_operation(s, cone, box, Op::Union));
    // Taking the box away from cone plus box leaves the cone without the box, the same set as
    // fresh. Adding the box again afterwards must give back the volume of u.
    const CellHandle d = cell_of(Boolean::perform_operation(s, u, box, Op::Difference));
    EXPECT_TRUE(all_shells_closed(s, d));
    EXPECT_NEAR(Cell::volume(s, d), fresh, 1e-12);
    const CellHandle back = cell_of(Boolean::perform_operation(s, d, box, Op::Union));
    EXPECT_TRUE(all_shells_closed(s, back));
    EXPECT_NEAR(Cell::volume(s, back), Cell::volume(s, u), 1e-12);
}

// Boxes meeting only along an edge or at a corner unite into a cell whose
// shell holds both, the meeting plane holding faces of both facings; used
// again with the second box, it gives what the boxes give.
TEST(BooleanReuse, BoxesMeetingAlongAnEdgeOrAtACornerAndTheSecondAgain) {
    // The second unit box starts at the far side of the first in two directions for an edge
    // contact, or in all three for a corner. (1, 0, 1) shares an edge along y, (0, 1, 1) one along
    // x, (1, 1, 0) one along z, and (1, 1, 1) a single corner. No volume is shared, so the union
    // is 2.
    for (const Point3 at : {Point3{1, 0, 1}, Point3{1, 1, 1}, Point3{0, 1, 1}, Point3{1, 1, 0}}) {
        TopologyStore s;
        const CellHandle a = Cell::box_cell(s, {0, 0, 0}, 1, 1, 1);
        const CellHandle b = Cell::box_cell(s, at, 1, 1, 1);
        const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
        EXPECT_NEAR(Cell::volume(s, u), 2.0, 1e-12);
        // Each row reuses u with one of its parts or with itself, in both operand orders for the
        // union with b. Since u holds a and b side by side, removing either leaves 1, meeting b
        // gives b, and adding b or u again changes nothing. The rows must all have the same tuple
        // type, so the volumes are written as doubles.
        for (const auto& [x, y, op, volume] : {std::tuple{u, b, Op::Union, 2.0}, std::tuple{u, b, Op::Difference, 1.0},
                                               std::tuple{b, u, Op::Intersection, 1.0}, std::tuple{u, a, Op::Difference, 1.0},
                                               std::tuple{b, u, Op::Union, 2.0}, std::tuple{u, u, Op::Union, 2.0}}) {
            const CellHandle r = cell_of(Boolean::perform_operation(s, x, y, op));
            EXPECT_TRUE(all_shells_closed(s, r)) << at.x << at.y << at.z << int(op);
            EXPECT_NEAR(Cell::volume(s, r), volume, 1e-12) << at.x << at.y << at.z << int(op);
        }
    }
}

TEST(BooleanBadInput, DegenerateFacesAreLeftOut) {
    TopologyStore s;
    // A box whose first face has its corners on one line: no plane, so it
    // splits nothing and is kept nowhere, while the other faces still count.
    std::vector<FaceHandle> faces = prism_faces(s, kUnitSquare(), 1.0);
    faces.insert(faces.begin(), polygon(s, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}));
    const CellHandle a = s.add_cell(Shell::by_faces(s, faces), {});
    const CellHandle b = turned_box(s, {1, 1, 0.5}, {0.5, 0.5, 1}, 45);
    // The turned box has a square section of side 1 centred on the corner (1, 1) of the unit
    // square. By symmetry a quarter of it lies inside, 0.25 in area, and it covers the full height
    // of 1. The differences are then 1 - 0.25 = 0.75 and 2 - 0.25 = 1.75.
    const double i = Cell::volume(s, cell_of(Boolean::perform_operation(s, a, b, Op::Intersection)));
    EXPECT_NEAR(i, 0.25, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, b, Op::Difference))), 0.75, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, b, a, Op::Difference))), 1.75, 1e-12);
}

TEST(BooleanBadInput, ANaNCornerCountsAsApart) {
    TopologyStore s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CellHandle a = box_between(s, {0, 0, 0}, {1, 1, 1});
    // Only the tip's x is NaN; the base corners are ordinary numbers and lie partly over the box.
    // A NaN makes every ordering comparison false, so the outcome depends on how the overlap test
    // is phrased, and the expected one is that of cells apart, including the operand's own handle
    // for a difference.
    const CellHandle b = pyramid(s, regular_polygon(3, 1.0), 0.0, 1.0, nan, 0.0);
    EXPECT_EQ(Boolean::perform_operation(s, a, b, Op::Intersection).message, "No intersection - cells do not overlap");
    EXPECT_EQ(cell_of(Boolean::perform_operation(s, a, b, Op::Difference)), a);
    EXPECT_EQ(cell_of(Boolean::perform_operation(s, b, a, Op::Difference)), b);
    EXPECT_TRUE(Boolean::perform_operation(s, a, b, Op::Union).success);
}

TEST(BooleanBadInput, StaleHandlesAreRefusedBeforeAnythingIsMade) {
    TopologyStore s;
    const CellHandle a = box_between(s, {0, 0, 0}, {1, 1, 1});
    const auto before = s.stats();
    // The first bad handle has an id that was never given out, the second a live id with a second
    // field that does not match. One stands as the second operand and one as the first, so both
    // have to be checked before work starts.
    EXPECT_THROW(Boolean::perform_operation(s, a, CellHandle{a.id + 100, 0}, Op::Union), StaleHandleError);
    EXPECT_THROW(Boolean::perform_operation(s, CellHandle{a.id, 9}, a, Op::Union), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST(BooleanBadInput, ACellWithoutFacesIsEmpty) {
    TopologyStore s;
    const CellHandle a = turned_box(s, {0, 0, 0}, {1, 1, 1}, 10);
    // A cell may have a shell with no faces. It acts as the empty set: union and difference leave
    // the other volume of 2 * 2 * 2 = 8, and the intersection fails with the message for empty
    // geometry, not the one for cells apart.
    const CellHandle empty = s.add_cell(Shell::by_faces(s, {}), {});
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, empty, Op::Union))), 8.0, 1e-12);
    EXPECT_NEAR(Cell::volume(s, cell_of(Boolean::perform_operation(s, a, empty, Op::Difference))), 8.0, 1e-12);
    EXPECT_EQ(Boolean::perform_operation(s, a, empty, Op::Intersection).message,
              "Boolean operation resulted in empty geometry");
}


// One pair of solids with what is known about it. The cells are made by a function because handles
// belong to a store and each test has its own. A volume given as NaN is measured from the cell
// instead. The name becomes part of the test name, so it may hold only letters, digits and
// underscores and must not repeat.
struct VolumeCase {
    std::string name;
    std::function<std::pair<CellHandle, CellHandle>(TopologyStore&)> make;
    double volume_a;
    double volume_b;
    // Exact volume of the common part; NaN where only the identities
    // U = A + B - I and D = A - I are checked.
    std::function<double(TopologyStore&, CellHandle, CellHandle)> common;
};

// Marks a value as not known. NaN is unequal even to itself, so it has to be found with std::isnan
// and not by comparison.
constexpr double kNoExact = std::numeric_limits<double>::quiet_NaN();

// Turns the four corners about the centre, keeping their counterclockwise order. With centre (2,
// 1), half 1 and 45 degrees, the corner (1, -1) goes to (2 + 1.414, 1 + 0), the rightmost point of
// a diamond.
Polygon2 turned_square(double cx, double cy, double half, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Polygon2 out;
    for (auto [x, y] : Polygon2{{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        out.push_back({cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)});
    return out;
}

// Sums n triangles from the centre, each 0.5 * r * r * sin(2 pi / n). For n = 4 and r = 1 this
// gives 2. The polygon's area is used, not the circle's, since the solids have flat sides.
double ngon_area(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n); }

// Wraps a number computed when the table is built, so that it fits the same slot as a function
// that has to measure the cells.
auto fixed(double v) {
    return [v](TopologyStore&, CellHandle, CellHandle) { return v; };
}

std::vector<VolumeCase> cases() {
    return {
        {"boxes_in_general_position",
         [](TopologyStore& s) {
             // The common part spans x 1 to 2, y 0 to 2 and z 2 to 4, so its volume is 1 * 2 * 2 =
             // 4.
             return std::pair{box_between(s, {0, 0, 0}, {2, 3, 4}), box_between(s, {1, -1, 2}, {3, 2, 5})};
         },
         24.0, 18.0, fixed(4.0)},
        {"boxes_crossing_through_the_middle",
         [](TopologyStore& s) {
             return std::pair{box_between(s, {0, 1, 1}, {4, 2, 2}), box_between(s, {1, 0, 0}, {2, 3, 3})};
         },
         4.0, 9.0, fixed(1.0)},
        {"box_and_box_turned_about_z",
         [](TopologyStore& s) {
             // The turned box reaches from z = -1 to 3 and so covers the whole height of the
             // first. The common part is then a prism of height 2, and its section can be found by
             // clipping in the plane. The next cases with an L and a cylinder use the same
             // reduction.
             return std::pair{box_between(s, {0, 0, 0}, {2, 2, 2}), turned_box(s, {2, 1, 1}, {1, 1, 2}, 45.0)};
         },
         8.0, 16.0, fixed(area2(clip2(turned_square(2, 1, 1, 45.0), rectangle2(0, 0, 2, 2))) * 2.0)},
        {"box_and_box_turned_about_two_axes",
         [](TopologyStore& s) {
             return std::pair{box_between(s, {0, 0, 0}, {2, 2, 2}),
                              turned_box(s, {1.3, 0.8, 1.1}, {0.9, 0.7, 1.2}, 30.0, 25.0)};
         },
         8.0, 8.0 * 0.9 * 0.7 * 1.2, fixed(kNoExact)},
        {"l_prism_and_box",
         [](TopologyStore& s) {
             return std::pair{prism(s, kL, 2.0), box_between(s, {0.5, -1, -1}, {2, 2, 3})};
         },
         10.0, 18.0,
         fixed(area2(clip2({kL.begin(), kL.end()}, rectangle2(0.5, -1, 2, 2))) * 2.0)},
        {"cylinder_and_box",
         [](TopologyStore& s) {
             return std::pair{prism(s, regular_polygon(24, 1.0), 2.0), box_between(s, {0, -2, -1}, {2, 0.5, 3})};
         },
         ngon_area(24, 1.0) * 2.0, 2.0 * 2.5 * 4.0,
         fixed(area2(clip2(regular_polygon(24, 1.0), rectangle2(0, -2, 2, 0.5))) * 2.0)},
        {"cone_and_box_over_its_tip",
         [](TopologyStore& s) {
             // The box keeps the half of the height above z = 1. That tip is the whole pyramid
             // scaled by one half, so its volume is one eighth.
             return std::pair{pyramid(s, regular_polygon(16, 1.0), 0.0, 2.0, 0.0, 0.0),
                              box_between(s, {-2, -2, 1}, {2, 2, 3})};
         },
         ngon_area(16, 1.0) * 2.0 / 3.0, 32.0, fixed(ngon_area(16, 1.0) * 2.0 / 3.0 / 8.0)},
        {"sphere_and_box_over_its_upper_half",
         [](TopologyStore& s) {
             // The box's lower face passes through the sphere's centre, and by symmetry half of
             // the faceted solid lies above it. The true sphere's volume would not do, because the
             // facets enclose less.
             return std::pair{uv_sphere(s, {0, 0, 0}, 1.0, 24, 12), box_between(s, {-2, -2, 0}, {2, 2, 2})};
         },
         kNoExact, 32.0, [](TopologyStore& s, CellHandle a, CellHandle) { return Cell::volume(s, a) / 2.0; }},
        {"sphere_and_turned_box",
         [](TopologyStore& s) {
             return std::pair{uv_sphere(s, {0.1, 0.2, 0.05}, 1.0, 16, 9),
                              turned_box(s, {0.7, 0.4, 0.3}, {0.6, 0.5, 0.8}, 20.0, 35.0)};
         },
         kNoExact, 8.0 * 0.6 * 0.5 * 0.8, fixed(kNoExact)},
        {"two_spheres",
         [](TopologyStore& s) {
             return std::pair{uv_sphere(s, {0, 0, 0}, 1.0, 20, 10), uv_sphere(s, {0.8, 0.3, 0.2}, 0.9, 18, 11)};
         },
         kNoExact, kNoExact, fixed(kNoExact)},
    };
}

class BooleanVolume : public ::testing::TestWithParam<VolumeCase> {};

// Checks with EXPECT, as the fatal assertions of the test library need a function returning void.
// On failure it returns NaN before the empty result is read, and the caller's comparisons with
// that NaN then fail too.
double result_volume(TopologyStore& s, const BooleanResult& r, const char* what) {
    EXPECT_TRUE(r.success) << what << ": " << r.message;
    if (!r.success) return kNoExact;
    EXPECT_EQ(r.result->kind, TopologyKind::Cell);
    const CellHandle c = r.result->as<TopologyKind::Cell>();
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, c))) << what << " gave an open shell";
    return Cell::volume(s, c);
}

TEST_P(BooleanVolume, ResultsAreClosedCellsOfTheSetVolumes) {
    const VolumeCase& c = GetParam();
    TopologyStore s;
    auto [a, b] = c.make(s);
    // The inputs' own measures stand in where no closed form is at hand.
    const double va = std::isnan(c.volume_a) ? Cell::volume(s, a) : c.volume_a;
    const double vb = std::isnan(c.volume_b) ? Cell::volume(s, b) : c.volume_b;
    // The inputs are checked first and stop the test, so that a wrong builder is not mistaken for
    // a wrong operation. Where the volume was measured just above, this check holds trivially.
    ASSERT_NEAR(Cell::volume(s, a), va, 1e-12 * va);
    ASSERT_NEAR(Cell::volume(s, b), vb, 1e-12 * vb);

    const double vi = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Intersection), "I");
    const double vu = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Union), "U");
    const double vd = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Difference), "D");
    // Scaled by the larger operand, because the errors of a small common part come from the
    // volumes it is cut from.
    const double tol = 1e-9 * std::max(va, vb);
    const double exact = c.common(s, a, b);
    if (!std::isnan(exact)) {
        EXPECT_NEAR(vi, exact, tol);
    }
    // What both hold is counted twice in A + B. For the first pair, 24 + 18 - 4 = 38, and A keeps
    // 24 - 4 = 20.
    EXPECT_NEAR(vu, va + vb - vi, tol);
    EXPECT_NEAR(vd, va - vi, tol);
    // The difference the other way round closes the identity from B's side.
    const double vdb = result_volume(s, Boolean::perform_operation(s, b, a, BooleanOperation::Difference), "B-A");
    EXPECT_NEAR(vdb, vb - vi, tol);
}

INSTANTIATE_TEST_SUITE_P(Solids, BooleanVolume, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// Turned boxes and prisms in many arrangements (fixed seed): every result is
// closed and the three volumes agree with each other.
TEST(BooleanVolume, RandomArrangementsKeepTheSetIdentities) {
    std::mt19937 rng(20261217);
    // Centres move by at most 0.6 on each axis while half sizes start at 0.3, so the pairs range
    // from deep overlap to slight or possibly no overlap. The checks hold for any arrangement,
    // whatever order the numbers are drawn in.
    std::uniform_real_distribution<double> at(-0.6, 0.6), half(0.3, 1.0), angle(0.0, 90.0);
    for (int round = 0; round < 40; ++round) {
        TopologyStore s;
        const CellHandle a = turned_box(s, {0, 0, 0}, {half(rng), half(rng), half(rng)}, angle(rng), angle(rng));
        // Odd rounds take a second box, even rounds a prism of 5 to 11 sides. The prism is 1.5
        // high and starts 0.75 below the drawn height, which keeps its middle within 0.6 of the
        // first box's centre.
        const CellHandle b = round % 2
                                 ? turned_box(s, {at(rng), at(rng), at(rng)}, {half(rng), half(rng), half(rng)},
                                              angle(rng), angle(rng))
                                 : prism(s, regular_polygon(5 + round % 7, half(rng), at(rng), at(rng)), 1.5,
                                         {0, 0, at(rng) - 0.75});
        const double va = Cell::volume(s, a), vb = Cell::volume(s, b);
        auto volume_of = [&](BooleanOperation op) {
            const BooleanResult r = Boolean::perform_operation(s, a, b, op);
            // Counting a failure as 0 keeps the identities meaningful: an empty intersection
            // demands a union of va + vb. A union that failed would also give 0 and be caught by
            // its check.
            if (!r.success) return 0.0;  // an empty intersection
            const CellHandle c = r.result->as<TopologyKind::Cell>();
            EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, c))) << "round " << round << " op " << int(op);
            return Cell::volume(s, c);
        };
        const double vi = volume_of(BooleanOperation::Intersection);
        const double tol = 1e-9 * std::max(va, vb);
        EXPECT_NEAR(volume_of(BooleanOperation::Union), va + vb - vi, tol) << "round " << round;
        EXPECT_NEAR(volume_of(BooleanOperation::Difference), va - vi, tol) << "round " << round;
        EXPECT_LE(vi, std::min(va, vb) + tol);
    }
}

}  // namespace
}  // namespace vf

namespace vf {
namespace {

// Two turned boxes and two 16 x 8 spheres, scaled by `scale` and moved by
// `offset` times the scale: every result is closed, keeps the set identities
// and has the volume of the pair at the origin at scale 1, to 1e-9. Far out
// the inputs and the new corners are stored to the spacing of doubles there,
// about 1.1e-16 of the offset, which bounds how close either can be.
struct FarCase {
    bool spheres;
    double scale;
    // Counted in units of scale, so the true distance is the product: an offset of 1e8 at scale
    // 1e6 lies 1e14 away, while the ratio of distance to size is still 1e8.
    double offset;
};

// Builds the pair and returns the volumes of A, B, I, U and D in that order, each divided by the
// cube of the scale so that runs of different size can be compared directly. A failed operation
// gives all zeros, which the caller's comparison with the origin then rejects.
std::array<double, 5> far_volumes(const FarCase& c) {
    TopologyStore s;
    const double k = c.scale;
    const Point3 at{c.offset * k, -0.5 * c.offset * k, 0.25 * c.offset * k};
    const CellHandle a = c.spheres ? uv_sphere(s, at, k, 16, 8) : rotated_box(s, {1, 1, 0}, 0.3, at, k);
    const CellHandle b = c.spheres ? uv_sphere(s, vec::add(at, vec::scale({0.7, 0.1, 0.05}, k)), k, 16, 8)
                                   : rotated_box(s, {0, 1, 1}, 0.7, vec::add(at, vec::scale({0.4, 0.2, 0}, k)), k);
    // The three remaining places start at zero and are filled by the loop from index 2 on, so the
    // order of the operations there must match the order in which the caller unpacks them.
    std::array<double, 5> v{Cell::volume(s, a), Cell::volume(s, b)};
    int i = 2;
    for (Op op : {Op::Intersection, Op::Union, Op::Difference}) {
        const BooleanResult r = Boolean::perform_operation(s, a, b, op);
        EXPECT_TRUE(r.success) << r.message;
        if (!r.success) return {};
        const CellHandle cell = r.result->as<TopologyKind::Cell>();
        // Looks at all the shells, not just the outer one, so that an open inner shell would be
        // noticed as well.
        for (ShellHandle sh : Cell::shells(s, cell)) EXPECT_TRUE(Shell::is_closed(s, sh)) << "op " << int(op);
        v[i++] = Cell::volume(s, cell) / (k * k * k);
    }
    v[0] /= k * k * k;
    v[1] /= k * k * k;
    return v;
}

class FarAndScaled : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarAndScaled, VolumesMatchThoseAtTheOrigin) {
    const FarCase& c = GetParam();
    const std::array<double, 5> here = far_volumes(c), origin = far_volumes({c.spheres, 1.0, 0.0});
    const auto [va, vb, vi, vu, vd] = here;
    // Rounding grows with the distance in units of the size, so only the offset counts, not the
    // scale. At 1e3 the second term is about 1.8e-12 and 1e-9 holds; at 1e6 it is about 1.8e-9 and
    // at 1e8 about 1.8e-7, and it takes over.
    const double tol = std::max(1e-9, 8 * std::numeric_limits<double>::epsilon() * c.offset);
    EXPECT_NEAR(vu, va + vb - vi, tol * vu);
    EXPECT_NEAR(vd, va - vi, tol * vu);
    // Each volume is held to its own size, which is stricter for the small common part than the
    // bound by the union used above.
    for (std::size_t i = 0; i < here.size(); ++i) EXPECT_NEAR(here[i], origin[i], tol * origin[i]) << "volume " << i;
}

// Crosses both shapes with four scales and four offsets, 32 cases. Offset 0 at scale 1 is the
// reference itself.
std::vector<FarCase> far_cases() {
    std::vector<FarCase> out;
    for (bool spheres : {false, true})
        for (double scale : {1e-3, 1.0, 1e3, 1e6})
            for (double offset : {0.0, 1e3, 1e6, 1e8}) out.push_back({spheres, scale, offset});
    return out;
}

// Past the distance where doubles resolve the pair, the operation is refused
// before anything is made.
TEST(FarAndScaled, PairsTooSmallForTheirDistanceAreRefused) {
    TopologyStore s;
    // Doubles near 1e13 are about 0.002 apart, so a sphere of radius 0.6 spans only some hundreds
    // of steps. What counts is the ratio of distance to size: the pairs above lie up to 1e14 away
    // but are a million units large.
    const Point3 at{1e13, 0, 0};
    const CellHandle a = uv_sphere(s, at, 0.6, 16, 8);
    const CellHandle b = uv_sphere(s, vec::add(at, {0.3, 0.1, 0}), 0.5, 16, 8);
    // Taken after both spheres are built, so any change must come from the refused operations.
    const auto before = s.stats();
    for (Op op : {Op::Union, Op::Intersection, Op::Difference}) {
        const BooleanResult r = Boolean::perform_operation(s, a, b, op);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, "Boolean operation: the inputs cannot be resolved at this distance from the origin");
    }
    EXPECT_EQ(s.stats(), before);
}

INSTANTIATE_TEST_SUITE_P(Pairs, FarAndScaled, ::testing::ValuesIn(far_cases()), [](const auto& info) {
    const FarCase& c = info.param;
    // Rounds the logarithm because it need not come out whole for values such as 1e-3. Zero has no
    // logarithm and is written on its own.
    auto power = [](double v) { return v == 0.0 ? std::string("0") : "1e" + std::to_string(int(std::lround(std::log10(v)))); };
    std::string name = std::string(c.spheres ? "spheres" : "boxes") + "_scale_" + power(c.scale) + "_offset_" + power(c.offset);
    // Test names may not hold a minus sign, so 1e-3 becomes 1em3, as in
    // boxes_scale_1em3_offset_1e8.
    for (char& ch : name)
        if (ch == '-') ch = 'm';
    return name;
});

}  // namespace
}  // namespace vf

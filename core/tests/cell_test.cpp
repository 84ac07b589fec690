// Cells: the lists of their parts, volume (with its cache), area, bounds,
// centre of mass, compactness and the point-in-cell test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "boolean_solids.h"
#include "store_fixture.h"
#include "topology/cell_complex.h"
#include "topology/transform.h"
#include "topology/views.h"

using namespace vf;
using namespace vf::testing;

namespace {

// GoogleTest builds a new fixture object for each test, so what one test adds to its store cannot
// shift the indices another relies on. The parameterized suites below derive from this type to
// reach the same store.
struct CellTest : StoreFixture {};

// Six square faces name 6 x 4 = 24 vertices and 24 edges between them. Each box corner lies on
// three faces and each edge on two, so dropping repeats must leave 24 / 3 = 8 and 24 / 2 = 12.
TEST_F(CellTest, FlattenedListsDropRepeatsKeepingFirst) {
    std::vector<FaceHandle> faces = unit_box_faces();
    ShellHandle sh = Shell::by_faces(s, faces);
    CellHandle c = s.add_cell(sh, {});
    EXPECT_EQ(Cell::vertices(s, c).size(), 8u);
    EXPECT_EQ(Cell::edges(s, c).size(), 12u);
    EXPECT_EQ(Cell::wires(s, c).size(), 6u);
    EXPECT_EQ(Cell::vertices(s, c)[0].index, 0u);
    // The cell is listed twice on purpose. Going down, its faces still come out once; going up,
    // the cell names the complex once per listing, so that list is not stripped of repeats.
    CellComplexHandle cc = s.add_cell_complex({c, c});
    EXPECT_EQ(CellComplex::faces(s, cc).size(), 6u);
    EXPECT_EQ(Cell::cell_complexes(s, c), (std::vector<CellComplexHandle>{cc, cc}));
    for (FaceHandle f : faces) EXPECT_EQ(Face::cells(s, f), (std::vector<CellHandle>{c}));
}

// The area is worked out by hand rather than computed from the profile, so the expected volume
// does not depend on the code under test. For the L: 1 x 0.25 + 0.25 x 0.75 = 0.4375.
struct ProfileCase {
    const char* name;
    Profile profile;
    double area;
};

class PrismVolume : public CellTest, public ::testing::WithParamInterface<ProfileCase> {};

// Non-convex prisms: a reference point inside the hull sees some faces from
// behind, so only consistently oriented faces give the true volume.
TEST_P(PrismVolume, EqualsProfileAreaTimesHeightWhereverItStands) {
    const ProfileCase& c = GetParam();
    CellHandle cell = prism(s, c.profile, 2.0);
    EXPECT_NEAR(Cell::volume(s, cell), 2.0 * c.area, 1e-12);
    Matrix4 move = MatrixUtil::identity();
    // Elements 3, 7 and 11 hold the translation, the last column of a row-major matrix. The steps
    // are short binary fractions, as the profile corners are, so moving the prism rounds no
    // coordinate.
    move[3] = 5.5;
    move[7] = -3.0;
    move[11] = 2.25;
    CellHandle moved = TopologyTransform::transform_cell(s, cell, move);
    EXPECT_NEAR(Cell::volume(s, moved), 2.0 * c.area, 1e-12);
    EXPECT_NEAR(Cell::area(s, moved), Cell::area(s, cell), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PrismVolume,
    ::testing::Values(
        ProfileCase{"Square", rectangle(1, 1), 1.0},
        ProfileCase{"L", {{0, 0}, {1, 0}, {1, 0.25}, {0.25, 0.25}, {0.25, 1}, {0, 1}}, 0.4375},
        ProfileCase{"T",
                    {{0.375, 0}, {0.625, 0}, {0.625, 0.75}, {1, 0.75}, {1, 1}, {0, 1}, {0, 0.75}, {0.375, 0.75}},
                    0.4375},
        ProfileCase{"C", {{0, 0}, {1, 0}, {1, 0.25}, {0.25, 0.25}, {0.25, 0.75}, {1, 0.75}, {1, 1}, {0, 1}}, 0.625},
        ProfileCase{"I",
                    {{0, 0}, {1, 0}, {1, 0.25}, {0.625, 0.25}, {0.625, 0.75}, {1, 0.75}, {1, 1}, {0, 1}, {0, 0.75},
                     {0.375, 0.75}, {0.375, 0.25}, {0, 0.25}},
                    0.625},
        ProfileCase{"UNotch", {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 5.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheared box whose corners are short binary fractions, so that it is
// stored exactly wherever it stands: far from the origin its volume must not
// lose the digits that its position takes.
class FarVolume : public CellTest, public ::testing::WithParamInterface<double> {};

// The box is spanned by e1, e2 and e3, so its exact volume is their triple product, 1.09765625, at
// whatever offset it stands.
TEST_P(FarVolume, IsMeasuredFromAPointOfTheShell) {
    const Point3 e1{1, 0.25, 0}, e2{-0.125, 1, 0.25}, e3{0.0625, -0.25, 1};
    const Point3 at{GetParam(), -0.5 * GetParam(), 0.25 * GetParam()};
    Corners c;
    // The three bits of i choose which edge vectors are added to the base corner: i = 5 gives at +
    // e1 + e3. The corner order that hexahedron receives depends on this numbering.
    for (int i = 0; i < 8; ++i)
        c[i] = vec::add(at, vec::add(vec::scale(e1, i & 1), vec::add(vec::scale(e2, (i >> 1) & 1),
                                                                     vec::scale(e3, (i >> 2) & 1))));
    const double exact = vec::dot(e1, vec::cross(e2, e3));
    EXPECT_NEAR(Cell::volume(s, hexahedron(s, c)), exact, 1e-9 * exact);
}

// Even at -4e12 neighbouring doubles are 2^-11 apart, finer than the sixteenths the corners need.
// Any error in the volume therefore comes from the measuring, not from stored corners.
INSTANTIATE_TEST_SUITE_P(Offsets, FarVolume, ::testing::Values(0.0, 1e3, 1e8, 1e10, -4e12));

TEST_F(CellTest, LPrismOfHeightOneHasItsProfileArea) {
    CellHandle cell = prism(s, {{0, 0}, {1, 0}, {1, 0.25}, {0.25, 0.25}, {0.25, 1}, {0, 1}}, 1.0);
    EXPECT_DOUBLE_EQ(Cell::volume(s, cell), 0.4375);
}

// The outer box holds 64 and the cavity 1, hence 63. The volume must be asked for before the cache
// is read, because that call is what fills it.
TEST_F(CellTest, CellVolumeSubtractsInnerShellsAndIsCached) {
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    ShellHandle inner = Shell::by_faces(s, prism_faces(s, rectangle(1, 1), 1.0, {1, 1, 1}));
    CellHandle c = s.add_cell(outer, {inner});
    EXPECT_DOUBLE_EQ(Cell::volume(s, c), 63.0);
    EXPECT_EQ(read_record(s, c, [](const CellRecord& r) { return r.volume_cache.get(); }), std::optional<double>(63.0));
    // A value planted in a fresh cell proves that the cache is read.
    const CellHandle planted = s.add_cell(outer, {inner});
    // The comma expression publishes the value and then gives the lambda an int to return. 5.0
    // differs from the true 63, so only a read of the cache can produce it.
    read_record(s, planted, [](const CellRecord& r) { return r.volume_cache.publish(5.0), 0; });
    EXPECT_EQ(Cell::volume(s, planted), 5.0);
    // Inner shells add their faces to the surface area.
    EXPECT_DOUBLE_EQ(Cell::area(s, c), 6 * 16.0 + 6 * 1.0);
    EXPECT_EQ(Cell::bounding_box(s, c), (BoundingBox{0, 0, 0, 4, 4, 4}));
}

TEST_F(CellTest, ByFacesMakesOneClosedShell) {
    std::vector<FaceHandle> faces = unit_box_faces();
    CellHandle c = Cell::by_faces(s, faces);
    EXPECT_EQ(Shell::faces(s, Cell::outer_shell(s, c)), faces);
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, c)));
    EXPECT_EQ(Cell::shells(s, c).size(), 1u);
    EXPECT_DOUBLE_EQ(Cell::volume(s, c), 1.0);
}

// Negative zero compares equal to zero, so the signbit check is what pins down that the empty area
// is -0.0. Compactness and centre must also come out as plain zeros, not as NaN from dividing zero
// by zero.
TEST_F(CellTest, EmptyCellHasZeroBoundsAndMeasures) {
    CellHandle empty = s.add_cell(Shell::by_faces(s, {}), {});
    EXPECT_EQ(Cell::bounding_box(s, empty), (BoundingBox{}));
    EXPECT_EQ(Cell::area(s, empty), 0.0);
    EXPECT_TRUE(std::signbit(Cell::area(s, empty)));
    EXPECT_EQ(Cell::volume(s, empty), 0.0);
    EXPECT_EQ(Cell::compactness(s, empty), 0.0);
    EXPECT_EQ(Cell::center_of_mass(s, empty), (Point3{}));
    EXPECT_FALSE(Cell::contains_point(s, empty, {0, 0, 0}));
}

TEST_F(CellTest, CentreAndCompactnessOfTheUnitBox) {
    CellHandle c = box(s, {0, 0, 0});
    expect_point(Cell::center_of_mass(s, c), {0.5, 0.5, 0.5});
    // This is 36 * pi * V^2 / A^3 with V = 1 and A = 6: 36 * pi / 216. A sphere would give 1.
    EXPECT_DOUBLE_EQ(Cell::compactness(s, c), std::numbers::pi / 6);
    // An open shell has no volume, so no compactness, whatever its area.
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    faces.pop_back();
    CellHandle open = s.add_cell(Shell::by_faces(s, faces), {});
    EXPECT_GT(Cell::area(s, open), 0.0);
    EXPECT_EQ(Cell::compactness(s, open), 0.0);
}

// The inner shell sits in a corner of the outer box, so counting it in any way would move the
// result. Taking its volume away, for example, would give x = (64 * 2 - 0.5) / 63, about 2.02,
// instead of 2.
TEST_F(CellTest, CentreReadsTheOuterShellOnly) {
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    ShellHandle inner = Shell::by_faces(s, prism_faces(s, rectangle(1, 1), 1.0, {0, 0, 3}));
    expect_point(Cell::center_of_mass(s, s.add_cell(outer, {inner})), {2, 2, 2});
}

// Points against a 4 x 4 x 4 box with a 1 x 1 x 1 cavity at (1, 1, 1).
struct CellPointCase {
    const char* name;
    Point3 p;
    bool inside;
};

class CellContainsPoint : public CellTest, public ::testing::WithParamInterface<CellPointCase> {};

// An odd number of faces ahead means inside. From (0.5, 1.5, 1.5) the ray meets x = 1, 2 and 4,
// three crossings; from (1.5, 1.5, 1.5) in the cavity it meets only x = 2 and 4.
TEST_P(CellContainsPoint, CrossingsAheadAlongPlusXAreCounted) {
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    ShellHandle cavity = Shell::by_faces(s, prism_faces(s, rectangle(1, 1), 1.0, {1, 1, 1}));
    CellHandle c = s.add_cell(outer, {cavity});
    EXPECT_EQ(Cell::contains_point(s, c, GetParam().p), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    BoxWithCavity, CellContainsPoint,
    ::testing::Values(CellPointCase{"Inside", {3, 3, 3}, true},
                      CellPointCase{"BeyondTheFarSide", {5, 2, 2}, false},
                      CellPointCase{"BeforeTheNearSide", {-1, 3, 3}, false},
                      CellPointCase{"InTheCavity", {1.5, 1.5, 1.5}, false},
                      CellPointCase{"BesideTheCavity", {0.5, 1.5, 1.5}, true},
                      // A face whose plane holds the point does not count it.
                      CellPointCase{"OnTheNearSide", {0, 3, 3}, true},
                      CellPointCase{"OnTheFarSide", {4, 3, 3}, false},
                      CellPointCase{"NaN", {std::nan(""), 3, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellTest, ContainsPointCountsARepeatedFaceOnce) {
    std::vector<FaceHandle> faces = unit_box_faces();
    std::vector<FaceHandle> twice = faces;
    // The second copy is read from `faces`, not from `twice` itself, since inserting a vector's
    // own range into it is undefined behaviour.
    twice.insert(twice.end(), faces.begin(), faces.end());
    // The shell keeps each face twice. Counted as listed, the one face ahead of the centre would
    // give two crossings and put the point outside.
    CellHandle c = s.add_cell(s.add_shell(twice, true), {});
    EXPECT_TRUE(Cell::contains_point(s, c, {0.5, 0.5, 0.5}));
    // The index is valid and only the id is wrong, so the refusal must come from comparing ids,
    // not from a range check.
    EXPECT_THROW(Cell::contains_point(s, CellHandle{c.id + 1, c.index}, {}), StaleHandleError);
}

TEST_F(CellTest, StaleHandleIsRefused) {
    // Fills the store with a face but no cell, so index 0 names no cell although the store is not
    // empty.
    polygon(s, kSquare2);
    EXPECT_THROW(Cell::volume(s, CellHandle{1, 0}), StaleHandleError);
}

}  // namespace

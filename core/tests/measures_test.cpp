// Normals, areas, centres, bounding boxes, point containment and volumes of
// wires, faces, shells and cells, with their caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "boolean_solids.h"
#include "builders.h"
#include "topology/cluster.h"
#include "topology/transform.h"

using namespace vf;
using namespace vf::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_point(std::optional<Point3> got, Point3 want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_DOUBLE_EQ(got->x, want.x);
    EXPECT_DOUBLE_EQ(got->y, want.y);
    EXPECT_DOUBLE_EQ(got->z, want.z);
}

struct MeasuresTest : ::testing::Test {
    TopologyStore s;
    WireHandle ring(const std::vector<Point3>& points, bool closed = true) {
        return Wire::by_vertices(s, vertices_at(s, points), closed);
    }
};

const std::vector<Point3> kSquare2 = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST_F(MeasuresTest, WireNormalAreaAndCentreFollowTheRingDirection) {
    WireHandle ccw = ring(kSquare2);
    expect_point(Wire::normal(s, ccw), {0, 0, 1});
    EXPECT_EQ(Wire::area(s, ccw), 4.0);
    expect_point(Wire::center_of_mass(s, ccw), {1, 1, 0});

    WireHandle cw = ring({kSquare2.rbegin(), kSquare2.rend()});
    expect_point(Wire::normal(s, cw), {0, 0, -1});
    EXPECT_EQ(Wire::area(s, cw), 4.0);
}

TEST_F(MeasuresTest, OpenWireHasNormalButNoArea) {
    WireHandle open = ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    expect_point(Wire::normal(s, open), {0, 0, 1});
    EXPECT_EQ(Wire::area(s, open), 0.0);
    EXPECT_FALSE(std::signbit(Wire::area(s, open)));
    // The far end of an open wire counts in its centre.
    expect_point(Wire::center_of_mass(s, open), {2.0 / 3.0, 1.0 / 3.0, 0});
}

TEST_F(MeasuresTest, DegenerateFaceHasNoNormalAndContainsNothing) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(Face::normal(s, f).has_value());
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
    EXPECT_FALSE(Face::contains_point(s, f, {1, 0, 0}));
    EXPECT_EQ(Face::area(s, f), 0.0);
}

TEST_F(MeasuresTest, FaceNormalIsCachedOnFirstUse) {
    FaceHandle f = polygon(s, kSquare2);
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
    expect_point(Face::normal(s, f), {0, 0, 1});
    // A planted value proves the second call reads the cache.
    write_record(s, f, [](FaceRecord& r) { return r.normal_cache = Point3{7, 7, 7}; });
    expect_point(Face::normal(s, f), {7, 7, 7});
    expect_point(Face::normal(s, Face::flip(s, f)), {0, 0, -1});
}

TEST_F(MeasuresTest, FaceWithHoleAreaCentreAndBounds) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {2, 1, 0}, {2, 3, 0}, {1, 3, 0}}});
    EXPECT_EQ(Face::area(s, f), 14.0);
    // Plain mean of all eight vertices, not the area centroid.
    expect_point(Face::center_of_mass(s, f), {(8 + 6) / 8.0, (8 + 8) / 8.0, 0});
    EXPECT_EQ(Face::bounding_box(s, f), (BoundingBox{0, 0, 0, 4, 4, 0}));
    // The normal is the outline's alone.
    expect_point(Face::normal(s, f), {0, 0, 1});
}

TEST_F(MeasuresTest, HolesLargerThanTheOutlineGiveNegativeArea) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}});
    EXPECT_EQ(Face::area(s, f), -3.0);
}

TEST_F(MeasuresTest, BoundingBoxSkipsNaNAndIsZeroWhenEmpty) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {kNaN, 5, 0}, {3, 1, 0}});
    EXPECT_EQ(Face::bounding_box(s, f), (BoundingBox{0, 0, 0, 3, 5, 0}));
    EXPECT_TRUE(std::isnan(Face::area(s, f)));  // flows through, no crash

    CellHandle empty = s.add_cell(Shell::by_faces(s, {}), {});
    EXPECT_EQ(Cell::bounding_box(s, empty), (BoundingBox{}));
    EXPECT_EQ(Cell::area(s, empty), 0.0);
    EXPECT_TRUE(std::signbit(Cell::area(s, empty)));
    EXPECT_EQ(Cell::volume(s, empty), 0.0);
}

// Points of the square 4x4 with the hole [1,3]x[1,3], and whether the face
// holds them.
struct ContainsCase {
    const char* name;
    Point3 p;
    bool inside;
};

class ContainsPoint : public MeasuresTest, public ::testing::WithParamInterface<ContainsCase> {};

TEST_P(ContainsPoint, EachRingIsTestedOnItsOwn) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}});
    EXPECT_EQ(Face::contains_point(s, f, GetParam().p), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    FaceWithHole, ContainsPoint,
    ::testing::Values(
        // Where a ring joined to its hole by bridge segments counts two extra crossings.
        ContainsCase{"MaterialBesideTheBridge", {0.5, 2, 0}, true},
        ContainsCase{"MaterialRightOfHole", {3.5, 2, 0}, true},
        ContainsCase{"MaterialBelowHole", {2, 0.5, 0}, true},
        ContainsCase{"InTheHole", {2, 2, 0}, false},
        ContainsCase{"BeyondTheOutline", {5, 2, 0}, false},
        ContainsCase{"OffThePlane", {0.5, 2, 1e-9}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeasuresTest, ContainsPointPlaneTolerance) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_TRUE(Face::contains_point(s, f, {0.5, 0.5, 0}));
    EXPECT_TRUE(Face::contains_point(s, f, {0.5, 0.5, 1e-10}));
    EXPECT_FALSE(Face::contains_point(s, f, {0.5, 0.5, 1e-9}));
    EXPECT_FALSE(Face::contains_point(s, f, {0.5, 0.5, kNaN}));
}

TEST_F(MeasuresTest, ShellCentreIsAreaWeighted) {
    FaceHandle big = polygon(s, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    FaceHandle small = polygon(s, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}});
    ShellHandle sh = Shell::by_faces(s, {big, small});
    Point3 c = Shell::center_of_mass(s, sh);
    EXPECT_DOUBLE_EQ(c.x, (4 * 1 + 1 * 10.5) / 5.0);
    EXPECT_DOUBLE_EQ(c.y, (4 * 1 + 1 * 0.5) / 5.0);

    FaceHandle line = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(Shell::center_of_mass(s, Shell::by_faces(s, {line})), (Point3{}));
    EXPECT_EQ(Shell::center_of_mass(s, Shell::by_faces(s, {})), (Point3{}));
}

TEST_F(MeasuresTest, ClusterCentreIsThePlainMeanOfItsVertices) {
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {v[0], v[1], v[2], v[0]})),
              (Point3{4.0 / 3.0, 4.0 / 3.0, 0}));
    EXPECT_EQ(Cluster::center_of_mass(s, Cluster::by_vertices(s, {})), (Point3{}));
}

// ---- volumes ------------------------------------------------------------

struct ProfileCase {
    const char* name;
    Profile profile;
    double area;
};

class PrismVolume : public MeasuresTest, public ::testing::WithParamInterface<ProfileCase> {};

// Non-convex prisms: a reference point inside the hull sees some faces from
// behind, so only consistently oriented faces give the true volume.
TEST_P(PrismVolume, EqualsProfileAreaTimesHeightWhereverItStands) {
    const ProfileCase& c = GetParam();
    CellHandle cell = prism(s, c.profile, 2.0);
    EXPECT_NEAR(Cell::volume(s, cell), 2.0 * c.area, 1e-12);
    Matrix4 move = MatrixUtil::identity();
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
class FarVolume : public MeasuresTest, public ::testing::WithParamInterface<double> {};

TEST_P(FarVolume, IsMeasuredFromAPointOfTheShell) {
    const Point3 e1{1, 0.25, 0}, e2{-0.125, 1, 0.25}, e3{0.0625, -0.25, 1};
    const Point3 at{GetParam(), -0.5 * GetParam(), 0.25 * GetParam()};
    Corners c;
    for (int i = 0; i < 8; ++i)
        c[i] = vec::add(at, vec::add(vec::scale(e1, i & 1), vec::add(vec::scale(e2, (i >> 1) & 1),
                                                                     vec::scale(e3, (i >> 2) & 1))));
    const double exact = vec::dot(e1, vec::cross(e2, e3));
    EXPECT_NEAR(Cell::volume(s, hexahedron(s, c)), exact, 1e-9 * exact);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarVolume, ::testing::Values(0.0, 1e3, 1e8, 1e10, -4e12));

TEST_F(MeasuresTest, LPrismOfHeightOneHasItsProfileArea) {
    CellHandle cell = prism(s, {{0, 0}, {1, 0}, {1, 0.25}, {0.25, 0.25}, {0.25, 1}, {0, 1}}, 1.0);
    EXPECT_DOUBLE_EQ(Cell::volume(s, cell), 0.4375);
}

// Faces flipped at random: walking every shared edge in opposite directions
// finds one orientation, so the volume does not depend on the stored one.
TEST_F(MeasuresTest, VolumeIgnoresHowTheFacesAreWound) {
    const Profile l = {{0, 0}, {1, 0}, {1, 0.25}, {0.25, 0.25}, {0.25, 1}, {0, 1}};
    std::vector<FaceHandle> out = prism_faces(s, l, 1.0);
    std::vector<FaceHandle> in, mixed;
    for (std::size_t i = 0; i < out.size(); ++i) {
        FaceHandle flipped = Face::flip(s, out[i]);
        in.push_back(flipped);
        mixed.push_back(i % 3 == 1 ? flipped : out[i]);
    }
    for (const auto& faces : {out, in, mixed}) {
        ShellHandle sh = Shell::by_faces(s, faces);
        ASSERT_TRUE(Shell::is_closed(s, sh));
        EXPECT_DOUBLE_EQ(Shell::volume(s, sh), 0.4375);
    }
}

// A square tube: the top and bottom faces carry a hole, walled by four faces
// facing into it. Holes are often drawn the same way round as their outline;
// orientation then reads the hole backwards, as a well-formed face has it.
class TubeVolume : public MeasuresTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TubeVolume, HolesOfEitherWindingGiveTheSameVolume) {
    const bool hole_like_outline = GetParam();
    auto ring = [&](double lo, double hi, double z) {
        return vertices_at(s, {{lo, lo, z}, {hi, lo, z}, {hi, hi, z}, {lo, hi, z}});
    };
    std::vector<VertexHandle> ob = ring(0, 4, 0), ot = ring(0, 4, 1), ib = ring(1, 3, 0), it = ring(1, 3, 1);
    auto reversed = [](std::vector<VertexHandle> v) { return std::vector<VertexHandle>(v.rbegin(), v.rend()); };
    auto face = [&](std::vector<VertexHandle> outer, std::vector<VertexHandle> hole) {
        return s.add_face(Wire::by_vertices(s, outer, true), {Wire::by_vertices(s, hole, true)});
    };
    std::vector<FaceHandle> faces;
    // Top faces up, bottom faces down; a well-formed hole runs against its outline.
    faces.push_back(face(ot, hole_like_outline ? it : reversed(it)));
    faces.push_back(face(reversed(ob), hole_like_outline ? reversed(ib) : ib));
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        faces.push_back(s.add_face(Wire::by_vertices(s, {ob[i], ob[j], ot[j], ot[i]}, true), {}));
        faces.push_back(s.add_face(Wire::by_vertices(s, {ib[j], ib[i], it[i], it[j]}, true), {}));
    }
    ShellHandle sh = Shell::by_faces(s, faces);
    ASSERT_TRUE(Shell::is_closed(s, sh));
    EXPECT_DOUBLE_EQ(Shell::volume(s, sh), 12.0);
}

INSTANTIATE_TEST_SUITE_P(HoleWinding, TubeVolume, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LikeOutline" : "AgainstOutline"; });

TEST_F(MeasuresTest, OpenShellHasNoVolume) {
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    faces.pop_back();
    ShellHandle sh = Shell::by_faces(s, faces);
    EXPECT_EQ(Shell::volume(s, sh), 0.0);
}

TEST_F(MeasuresTest, TwoSeparateBodiesInOneShellAddUp) {
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    std::vector<FaceHandle> second = prism_faces(s, rectangle(2, 1), 1.0, {5, 0, 0});
    for (FaceHandle f : second) faces.push_back(Face::flip(s, f));  // wound inwards
    EXPECT_DOUBLE_EQ(Shell::volume(s, Shell::by_faces(s, faces)), 3.0);
}

TEST_F(MeasuresTest, ShellThatCannotBeOrientedFallsBackToTheReferencePoint) {
    // A box without its x-min face, flagged closed: its open edges are walked
    // by one face only. Each face then counts as facing away from the mean of
    // the face centres (0.6, 0.5, 0.5): top, x-max and y-max add 1 each.
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    faces.pop_back();
    ShellHandle sh = s.add_shell(faces, true);
    EXPECT_DOUBLE_EQ(Shell::volume(s, sh), 1.0);
}

TEST_F(MeasuresTest, CellVolumeSubtractsInnerShellsAndIsCached) {
    ShellHandle outer = Shell::by_faces(s, prism_faces(s, rectangle(4, 4), 4.0));
    ShellHandle inner = Shell::by_faces(s, prism_faces(s, rectangle(1, 1), 1.0, {1, 1, 1}));
    CellHandle c = s.add_cell(outer, {inner});
    EXPECT_DOUBLE_EQ(Cell::volume(s, c), 63.0);
    EXPECT_EQ(read_record(s, c, [](const CellRecord& r) { return r.volume_cache; }), std::optional<double>(63.0));
    write_record(s, c, [](CellRecord& r) { return r.volume_cache = 5.0; });
    EXPECT_EQ(Cell::volume(s, c), 5.0);
    // Inner shells add their faces to the surface area.
    EXPECT_DOUBLE_EQ(Cell::area(s, c), 6 * 16.0 + 6 * 1.0);
    EXPECT_EQ(Cell::bounding_box(s, c), (BoundingBox{0, 0, 0, 4, 4, 4}));
}

TEST_F(MeasuresTest, StaleHandlesAreRefusedAndNoCacheIsWritten) {
    FaceHandle f = polygon(s, kSquare2);
    FaceHandle stale{f.id + 1000, f.index};
    EXPECT_THROW(Face::normal(s, stale), StaleHandleError);
    EXPECT_THROW(Face::contains_point(s, FaceHandle{f.id, 99}, {}), StaleHandleError);
    EXPECT_THROW(Cell::volume(s, CellHandle{1, 0}), StaleHandleError);
    EXPECT_THROW(Shell::volume(s, ShellHandle{1, 3}), StaleHandleError);
    EXPECT_THROW(Wire::area(s, WireHandle{f.id, 0}), StaleHandleError);
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
}

}  // namespace

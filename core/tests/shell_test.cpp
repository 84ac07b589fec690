// Shells: closure, area, centre of mass and the volume of closed, open and
// badly wound shells.
#include <gtest/gtest.h>

#include <cmath>

#include "store_fixture.h"

using namespace vf;
using namespace vf::testing;

namespace {

struct ShellTest : StoreFixture {};

TEST_F(ShellTest, ShellClosure) {
    std::vector<FaceHandle> faces = unit_box_faces();
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, faces)));
    std::vector<FaceHandle> five(faces.begin(), faces.begin() + 5);
    EXPECT_FALSE(Shell::is_closed(s, Shell::by_faces(s, five)));
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, {})));
    EXPECT_TRUE(Shell::is_closed(s, Shell::by_faces(s, {faces[0], faces[0]})));
}

TEST_F(ShellTest, ShellAreaCountsEveryListedFace) {
    FaceHandle square = s.add_face(Wire::by_vertices(s, {v(0, 0), v(2, 0), v(2, 2), v(0, 2)}, true), {});
    FaceHandle line = s.add_face(Wire::by_vertices(s, {v(5, 5), v(6, 6)}, true), {});
    EXPECT_EQ(Shell::area(s, Shell::by_faces(s, {square, line, square})), 8.0);
    double empty = Shell::area(s, Shell::by_faces(s, {}));
    EXPECT_EQ(empty, 0.0);
    EXPECT_TRUE(std::signbit(empty));
}

TEST_F(ShellTest, ShellCentreIsAreaWeighted) {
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

// Faces flipped at random: walking every shared edge in opposite directions
// finds one orientation, so the volume does not depend on the stored one.
TEST_F(ShellTest, VolumeIgnoresHowTheFacesAreWound) {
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
class TubeVolume : public ShellTest, public ::testing::WithParamInterface<bool> {};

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

TEST_F(ShellTest, OpenShellHasNoVolume) {
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    faces.pop_back();
    ShellHandle sh = Shell::by_faces(s, faces);
    EXPECT_EQ(Shell::volume(s, sh), 0.0);
}

TEST_F(ShellTest, TwoSeparateBodiesInOneShellAddUp) {
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    std::vector<FaceHandle> second = prism_faces(s, rectangle(2, 1), 1.0, {5, 0, 0});
    for (FaceHandle f : second) faces.push_back(Face::flip(s, f));  // wound inwards
    EXPECT_DOUBLE_EQ(Shell::volume(s, Shell::by_faces(s, faces)), 3.0);
}

TEST_F(ShellTest, ShellThatCannotBeOrientedFallsBackToTheReferencePoint) {
    // A box without its x-min face, flagged closed: its open edges are walked
    // by one face only. Each face then counts as facing away from the mean of
    // the face centres (0.6, 0.5, 0.5): top, x-max and y-max add 1 each.
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0);
    faces.pop_back();
    ShellHandle sh = s.add_shell(faces, true);
    EXPECT_DOUBLE_EQ(Shell::volume(s, sh), 1.0);
}

// A prism over a 24-gon, moved far from the origin: its area-weighted centre
// is the one at the origin moved along, to a few units in the offset's last
// place (summed from the origin, the areas alone were off by whole units).
class FarShell : public ShellTest, public ::testing::WithParamInterface<double> {};

TEST_P(FarShell, CentreAndAreaAsAtTheOrigin) {
    Profile ring;
    for (int i = 0; i < 24; ++i) ring.emplace_back(0.1 + 0.6 * std::cos(i * 0.2618), -0.2 + 0.6 * std::sin(i * 0.2618));
    const Point3 offset = far_offset(GetParam());
    const ShellHandle near = Shell::by_faces(s, prism_faces(s, ring, 0.45, {0, 0, 0.3}));
    const ShellHandle far = Shell::by_faces(s, prism_faces(s, ring, 0.45, {offset.x, offset.y, offset.z + 0.3}));
    const double allowed = 8 * GetParam() * 0x1p-52;
    const Point3 c = Shell::center_of_mass(s, near), c_far = Shell::center_of_mass(s, far);
    EXPECT_NEAR(c_far.x, c.x + offset.x, allowed);
    EXPECT_NEAR(c_far.y, c.y + offset.y, allowed);
    EXPECT_NEAR(c_far.z, c.z + offset.z, allowed);
    EXPECT_NEAR(Shell::area(s, far), Shell::area(s, near), allowed);
    EXPECT_NEAR(Shell::volume(s, far), Shell::volume(s, near), allowed);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarShell, ::testing::Values(1e4, 1e6, 1e8));

TEST_F(ShellTest, StaleHandleIsRefused) {
    polygon(s, kSquare2);
    EXPECT_THROW(Shell::volume(s, ShellHandle{1, 3}), StaleHandleError);
}

}  // namespace

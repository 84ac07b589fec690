// Boxes, prisms, roofs, cones, cylinders, spheres and tori: record counts,
// corner coordinates, closed shells, outward winding and enclosed volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "shape_test_util.h"
#include "shapes/cell_shapes.h"
#include "shapes/shape_build.h"
#include "shapes/wire_profiles.h"

using namespace vf;
using namespace vf::test;

namespace {

// Builds solids through the cell constructors in a store that is new for each test, then judges
// them by their records and geometry: record counts, corner points, closure, winding and volume.
// Where a base face or earlier solid is already in the store, the counts are differences taken
// around the call, so those records drop out. Many checks pick a face or vertex by its position in
// the cell's lists, so a constructor that lists its parts in another order fails here even if the
// solid is the same shape. Handles belong to the fixture's store and mean nothing outside the test
// that made them.
struct SolidTest : ::testing::Test {
    TopologyStore s;
    // Each point gets a vertex of its own and the wire closes itself, so the first point must not
    // be repeated at the end. The order of the points sets the winding, and with it the normal
    // that a prism follows.
    FaceHandle face(std::vector<Point3> pts) {
        std::vector<VertexHandle> vs;
        for (const Point3& p : pts) vs.push_back(s.add_vertex(p.x, p.y, p.z));
        return s.add_face(Wire::by_vertices(s, vs, true), {});
    }
    FaceHandle unit_square() { return face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }
    // 4 x 4 square with a 2 x 2 hole, both counter-clockwise seen from +z.
    FaceHandle holed_square() {
        // The outline has area 16 and the hole 4, so an extrusion by height 1 must enclose 12.
        const WireHandle outer = Wire::rectangle(s, {0, 0, 0}, 4, 4);
        const WireHandle hole = Wire::rectangle(s, {1, 1, 0}, 2, 2);
        return s.add_face(outer, {hole});
    }
    bool closed(CellHandle c) { return Shell::is_closed(s, Cell::outer_shell(s, c)); }
};

TEST_F(SolidTest, BoxShellCornersFacesAndEdgeCreationOrder) {
    const Counts before = s.stats();
    const ShellHandle sh = Shell::box_shell(s, {1, 2, 3}, 2, 1, 1);
    // The counts run vertices, edges, wires, faces, shells, cells. Six quads use 24 edge sides, so
    // 12 edges mean that neighbouring faces share each edge.
    EXPECT_EQ(delta(before, s.stats()), counts(8, 12, 6, 6, 1, 0));
    EXPECT_TRUE(Shell::is_closed(s, sh));
    const std::vector<FaceHandle> f = Shell::faces(s, sh);
    // The order here is bottom, top, y-min, y-max, x-min, x-max. It differs from the box helper in
    // builders.h, which goes round the sides as y-min, x-max, y-max, x-min.
    const Point3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        // The raw normal's length depends on the size of the face, and the faces of this 2 x 1 x 1
        // box differ in area, so it is scaled to unit length before the comparison.
        const Point3 n = newell(face_points(s, f[i]));
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        expect_near({n.x / len, n.y / len, n.z / len}, normals[i]);
    }
    const auto bottom = face_points(s, f[0]);
    EXPECT_EQ(bottom[0], (Point3{1, 2, 3}));
    // Corner 2 lies opposite corner 0: (1 + 2, 2 + 1, 3). It is the same whichever way the ring
    // runs, so the winding is checked by the normals above and not here.
    EXPECT_EQ(bottom[2], (Point3{3, 3, 3}));
    EXPECT_EQ(face_points(s, f[1])[2], (Point3{3, 3, 4}));
    // The first four edges go round the bottom p0 -> p3 -> p2 -> p1.
    const auto e = Face::edges(s, f[0]);
    EXPECT_LT(e[0].index, e[1].index);
    EXPECT_LT(e[2].index, e[3].index);
}

TEST_F(SolidTest, BoxCellHoldsTheShellAndIsListedByItsFaces) {
    const CellHandle c = Cell::box_cell(s, {}, 1, 1, 1);
    EXPECT_EQ(s.stats(), counts(8, 12, 6, 6, 1, 1));
    EXPECT_TRUE(closed(c));
    // The link must also run backwards: each face lists exactly this one cell.
    for (FaceHandle f : Cell::faces(s, c)) EXPECT_EQ(Face::cells(s, f), std::vector<CellHandle>{c});
    expect_outward(s, c, {0.5, 0.5, 0.5});
}

TEST_F(SolidTest, PrismFollowsTheBaseNormalAndLeavesTheBaseOut) {
    const FaceHandle base = unit_square();
    // Taken after the base is made, so the base's own four vertices, four edges, wire and face are
    // not counted.
    const Counts before = s.stats();
    const CellHandle c = Cell::prism(s, base, 2.0);
    // 4 top vertices, 8 new edges (4 top, 4 vertical), flipped base + top + 4 sides.
    EXPECT_EQ(delta(before, s.stats()), counts(4, 8, 6, 6, 1, 1));
    EXPECT_TRUE(closed(c));
    const auto faces = Cell::faces(s, c);
    // The cell holds a flipped copy of the base, since the bottom of the solid must face away from
    // it. The copy reuses the base's edges, which is why only 8 edges are new.
    for (FaceHandle f : faces) EXPECT_FALSE(f == base);
    for (const Point3& p : face_points(s, faces[1])) EXPECT_EQ(p.z, 2.0);
    // Sides start at index 2, after the flipped base and the top, and the first one runs along the
    // base's first edge in the base's own direction.
    EXPECT_EQ(face_points(s, faces[2])[0], (Point3{0, 0, 0}));
    EXPECT_EQ(face_points(s, faces[2])[1], (Point3{1, 0, 0}));
    expect_outward(s, c, {0.5, 0.5, 1.0});

    // Wound clockwise, the base's normal is -z and the prism hangs below it.
    const CellHandle down = Cell::prism(s, face({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}), 2.0);
    for (const Point3& p : face_points(s, Cell::faces(s, down)[1])) EXPECT_EQ(p.z, -2.0);
    // Collinear base: no normal, so it rises along +z.
    const CellHandle flat = Cell::prism(s, face({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 3.0);
    EXPECT_EQ(face_points(s, Cell::faces(s, flat)[1])[0].z, 3.0);
}

TEST_F(SolidTest, PrismOverAHoledBaseExtrudesTheHoleAndKeepsItInTheTop) {
    const CellHandle c = Cell::prism(s, holed_square(), 1.0);
    EXPECT_TRUE(closed(c));
    const auto faces = Cell::faces(s, c);
    // Two caps, four outer walls, then four hole walls, so index 6 is the first wall of the hole.
    ASSERT_EQ(faces.size(), 2u + 4u + 4u);
    EXPECT_EQ(Face::internal_boundaries(s, faces[1]).size(), 1u);
    EXPECT_NEAR(Cell::volume(s, c), 12.0, 1e-12);
    // The hole's walls face into the hole: the wall along y = 1 points to +y.
    const Point3 n = newell(face_points(s, faces[6]));
    EXPECT_GT(n.y, 0.0);
}

// Bases with a ring over fewer than two distinct vertices: a closed loop edge,
// the open wire that Wire::by_vertices makes of [a, a], and a square whose
// hole is such a wire.
TEST_F(SolidTest, PrismOverAPointFaceIsRefusedBeforeAnyRecord) {
    const VertexHandle a = s.add_vertex(0, 0, 0);
    const VertexHandle h = s.add_vertex(0.5, 0.5, 0);
    const std::vector<FaceHandle> bases{
        s.add_face(s.add_wire({s.add_edge(a, a)}, {true}, true), {}),
        s.add_face(Wire::by_vertices(s, {a, a}, true), {}),
        s.add_face(Face::outer_wire(s, unit_square()), {Wire::by_vertices(s, {h, h}, true)}),
    };
    for (FaceHandle base : bases) {
        const Counts before = s.stats();
        // Both constructors have the same signature, so one loop can drive them through function
        // pointers.
        for (auto make : {&Cell::prism, &Cell::shed_roof}) {
            // A try block instead of EXPECT_THROW, because the message is compared too and a
            // failure should name the base.
            try {
                make(s, base, 1.0);
                ADD_FAILURE() << "a cell was made over face " << base.index;
            } catch (const KernelError& e) {
                EXPECT_STREQ(e.what(), "Wire requires at least 2 vertices");
            }
        }
        // Equal counts show that the refusal comes before the first write, also when only the hole
        // is at fault.
        EXPECT_EQ(s.stats(), before);
    }
}

TEST_F(SolidTest, PyramidRoofRisesAlongZAboveTheCentre) {
    // The face's normal is -y, so an apex raised along the normal would leave the plane y = 0. The
    // expected apex is the mean corner (1, 0, 1) plus 1 in z. All faces then lie in one plane, yet
    // the shell counts as closed.
    const FaceHandle wall = face({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});  // vertical
    const Counts before = s.stats();
    const CellHandle c = Cell::pyramid_roof(s, wall, 1.0);
    EXPECT_EQ(delta(before, s.stats()), counts(1, 4, 5, 5, 1, 1));
    EXPECT_TRUE(closed(c));
    const auto vs = Cell::vertices(s, c);
    EXPECT_EQ(Vertex::point(s, vs.back()), (Point3{1, 0, 2}));
}

TEST_F(SolidTest, GableRoofOverARectangleIsClosedWithGableEnds) {
    const FaceHandle base = face({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
    const Counts before = s.stats();
    const CellHandle c = Cell::gable_roof(s, base, 1.0);
    // Ridge ends, ridge edge plus 4 rafters, flipped base + 2 slopes + 2 gables.
    EXPECT_EQ(delta(before, s.stats()), counts(2, 5, 5, 5, 1, 1));
    EXPECT_TRUE(closed(c));
    const auto faces = Cell::faces(s, c);
    // Faces after the flipped base follow the base's edges: index 1 is the slope over y = 0, 2 the
    // gable at x = 4, and 4 the gable at x = 0.
    const auto south = face_points(s, faces[1]);
    ASSERT_EQ(south.size(), 4u);
    EXPECT_EQ(south[2], (Point3{4, 1, 1}));
    EXPECT_EQ(south[3], (Point3{0, 1, 1}));
    EXPECT_EQ(face_points(s, faces[2]).size(), 3u);
    EXPECT_EQ(face_points(s, faces[4])[2], (Point3{0, 1, 1}));
    expect_outward(s, c, {2, 1, 0.3});
    // The cross-section is a triangle of width 2 and height 1, area 1, carried along a length of
    // 4.
    EXPECT_NEAR(Cell::volume(s, c), 4.0, 1e-12);
}

TEST_F(SolidTest, GableRoofRidgeFollowsTheLongerSide) {
    // The base is 2 by 6 at z = 1, so the ridge runs along y at x = 1 and z = 1 + 2 = 3. The
    // volume is 2 * 2 / 2 * 6 = 12.
    const CellHandle tall = Cell::gable_roof(s, face({{0, 0, 1}, {2, 0, 1}, {2, 6, 1}, {0, 6, 1}}), 2.0);
    const auto v = Cell::vertices(s, tall);
    std::vector<Point3> p = points(s, v);
    EXPECT_NE(std::find(p.begin(), p.end(), Point3{1, 0, 3}), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), Point3{1, 6, 3}), p.end());
    EXPECT_NEAR(Cell::volume(s, tall), 12.0, 1e-12);
    // A square base puts the ridge along x.
    const CellHandle sq = Cell::gable_roof(s, unit_square(), 1.0);
    p = points(s, Cell::vertices(s, sq));
    EXPECT_NE(std::find(p.begin(), p.end(), Point3{0, 0.5, 1}), p.end());
    EXPECT_TRUE(closed(sq));
}

TEST_F(SolidTest, GableRoofOverATriangleIsAPyramidRoof) {
    const FaceHandle tri = face({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    const Counts before = s.stats();
    const CellHandle c = Cell::gable_roof(s, tri, 1.0);
    EXPECT_EQ(delta(before, s.stats()), counts(1, 3, 4, 4, 1, 1));
    // The apex stands over the mean of the corners, (1, 1, 0), raised by 1, and is the last vertex
    // listed.
    EXPECT_EQ(Vertex::point(s, Cell::vertices(s, c).back()), (Point3{1, 1, 1}));
}

TEST_F(SolidTest, ShedRoofRaisesTheFirstHalf) {
    const CellHandle c = Cell::shed_roof(s, unit_square(), 3.0);
    EXPECT_TRUE(closed(c));
    const auto faces = Cell::faces(s, c);
    // Six faces, as for a prism over a square, although the top comes down to the base along y =
    // 1.
    ASSERT_EQ(faces.size(), 6u);
    const auto top = face_points(s, faces[1]);
    EXPECT_EQ(top[0], (Point3{0, 0, 3}));
    EXPECT_EQ(top[1], (Point3{1, 0, 3}));
    EXPECT_EQ(top[2], (Point3{1, 1, 0}));
    // A wedge is half the prism of the same height: 3 * 1 / 2.
    EXPECT_NEAR(Cell::volume(s, c), 1.5, 1e-12);
    // With three corners the half rounds down to one, so corner 0 is raised and corner 1 stays at
    // 0.
    const auto tri = Cell::shed_roof(s, face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1.0);
    EXPECT_EQ(face_points(s, Cell::faces(s, tri)[1])[0].z, 1.0);
    EXPECT_EQ(face_points(s, Cell::faces(s, tri)[1])[1].z, 0.0);
}

// The caller lower-cases the roof type; any other text is a gable roof.
TEST_F(SolidTest, RoofTypeChoosesTheConstruction) {
    struct Case {
        const char* type;
        CellHandle (*make)(TopologyStore&, FaceHandle, double);
    };
    // Matching is exact: a leading space or a capital letter is enough to end up with a gable
    // roof.
    const Case cases[] = {{"flat", Cell::prism},         {"hip", Cell::pyramid_roof},  {"hipped", Cell::pyramid_roof},
                          {"shed", Cell::shed_roof},     {"gable", Cell::gable_roof},  {" hip", Cell::gable_roof},
                          {"Flat", Cell::gable_roof},    {"", Cell::gable_roof}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Counts before = s.stats();
        // Each construction makes its own square inside the counted span, so the square's records
        // appear in both differences and cancel out.
        const CellHandle by_type = Cell::roof(s, unit_square(), 2.0, c.type);
        const Counts made_by_type = delta(before, s.stats());
        const Counts between = s.stats();
        const CellHandle direct = c.make(s, unit_square(), 2.0);
        EXPECT_EQ(made_by_type, delta(between, s.stats()));
        // Volume alone could not tell a shed from a gable, as both enclose 1.0 over this square at
        // height 2. The counts above do, with 6 cell faces against 5.
        EXPECT_EQ(Cell::volume(s, by_type), Cell::volume(s, direct));
    }
}

TEST_F(SolidTest, ConeAndCylinderClampSegmentsAndKeepTheirBaseOutside) {
    Counts before = s.stats();
    // Two segments are raised to three. The 5 new faces include the base, which stays in the store
    // but outside the cell, so the cell lists 4.
    const CellHandle cone = Cell::cone(s, {0, 0, 1}, 2, 1.0, 2.0);
    // Circle of 3 + base face; apex; flipped base + 3 triangles.
    EXPECT_EQ(delta(before, s.stats()), counts(4, 6, 5, 5, 1, 1));
    EXPECT_EQ(Cell::faces(s, cone).size(), 4u);
    EXPECT_TRUE(closed(cone));
    expect_near(Vertex::point(s, Cell::vertices(s, cone).back()), {0, 0, 3});

    EXPECT_EQ(Cell::faces(s, Cell::cone(s, {}, 16, 1.0, 1.0)).size(), 17u);
    before = s.stats();
    const CellHandle cyl = Cell::cylinder(s, {}, 0, 1.0, 1.0);
    // Zero segments also become three: two rings of 3 vertices, and 3 + 3 + 3 edges. Of the 6
    // faces, the cell lists all but the base.
    EXPECT_EQ(delta(before, s.stats()), counts(6, 9, 6, 6, 1, 1));
    EXPECT_EQ(Cell::faces(s, cyl).size(), 5u);
    expect_outward(s, Cell::cylinder(s, {}, 32, 1.0, 1.0), {0, 0, 0.5});
}

TEST_F(SolidTest, SphereCountsPolesRingsAndOutwardFaces) {
    const Counts before = s.stats();
    const CellHandle c = Cell::sphere(s, {1, 2, 3}, 1.0, 16, 8);
    // Two poles and 7 rings of 16 give 114 vertices. Edges are 16 * 8 along the meridians plus 7 *
    // 16 round the rings, 240 in all, and faces are 16 * 8.
    EXPECT_EQ(delta(before, s.stats()), counts(114, 240, 128, 128, 1, 1));
    EXPECT_TRUE(closed(c));
    const auto v = points(s, Cell::vertices(s, c));
    EXPECT_EQ(v.front(), (Point3{1, 2, 2}));
    EXPECT_EQ(v.back(), (Point3{1, 2, 4}));
    expect_outward(s, c, {1, 2, 3});
    const double volume = Cell::volume(s, c);
    // The corners lie on the sphere, so the flat faces cut inside it and the volume stays below
    // 4.19.
    EXPECT_LT(volume, 4.0 * M_PI / 3.0);
    EXPECT_GT(volume, 3.5);

    const CellHandle small = Cell::sphere(s, {}, 1.0, 0, 0);
    // The smallest sphere is an octahedron: 4 segments round and 2 from pole to pole.
    EXPECT_EQ(Cell::vertices(s, small).size(), 6u);
    EXPECT_EQ(Cell::faces(s, small).size(), 8u);
    expect_outward(s, small, {});
    const auto three = points(s, Cell::vertices(s, Cell::sphere(s, {}, 2.0, 4, 3)));
    // Rings are spaced evenly by angle from the south pole. With 3 steps they sit at 60 and 120
    // degrees, so z is -1 and then +1 for radius 2.
    EXPECT_NEAR(three[1].z, -2.0 * std::cos(M_PI / 3), 1e-15);
    EXPECT_NEAR(three[5].z, -2.0 * std::cos(2 * M_PI / 3), 1e-15);
    expect_near(three[2], {2.0 * std::sin(M_PI / 3), 0, -1});  // ring 1, j = 0 (the cap lists j = 1 first)
}

TEST_F(SolidTest, TorusCountsFrameAndOutwardFaces) {
    const Counts before = s.stats();
    const CellHandle c = Cell::torus(s, {}, 1.0, 0.25, 24, 12, {0, 0, 1});
    // The grid wraps both ways, so 24 * 12 points carry as many quads and twice as many edges.
    EXPECT_EQ(delta(before, s.stats()), counts(288, 576, 288, 288, 1, 1));
    EXPECT_TRUE(closed(c));
    const auto v = points(s, Cell::vertices(s, c));
    expect_near(v[0], {0, 1.25, 0});
    // Outward: away from the nearest point of the core circle.
    for (FaceHandle f : Cell::faces(s, c)) {
        const auto p = face_points(s, f);
        const Point3 n = newell(p), m = mean(p);
        const double r = std::hypot(m.x, m.y);
        // The core circle has radius 1, so dividing by r projects the face's centre onto it. The
        // sign test needs a point inside the tube, as the torus's own centre lies outside the
        // solid.
        const Point3 core{m.x / r, m.y / r, 0};
        EXPECT_GT(n.x * (m.x - core.x) + n.y * (m.y - core.y) + n.z * m.z, 0.0);
    }
    const double volume = Cell::volume(s, c);
    EXPECT_LT(volume, 2 * M_PI * M_PI * 1.0 * 0.0625);  // faceted: a little below the smooth torus
    EXPECT_GT(volume, 1.1);

    const auto along_x = points(s, Cell::vertices(s, Cell::torus(s, {}, 1.0, 0.25, 4, 4, {2, 0, 0})));
    ASSERT_EQ(along_x.size(), 16u);
    // The tolerance is the tube radius: distances from the x axis may run from 0.75 to 1.25. The
    // direction has length 2, so this also shows that its length does not scale the torus.
    for (const Point3& p : along_x) EXPECT_NEAR(std::hypot(p.y, p.z), 1.0, 0.25 + 1e-12);
    for (const Point3& p : along_x) EXPECT_LE(std::fabs(p.x), 0.25 + 1e-12);
}

TEST_F(SolidTest, TorusRefusesAZeroOrNonFiniteDirection) {
    const Counts before = s.stats();
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, 24, 12, {0, 0, 0}), KernelError);
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, 24, 12, {std::nan(""), 0, 1}), KernelError);
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, 24, 12, {INFINITY, 0, 1}), KernelError);
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, 24, 12, {1e-200, 0, 0}), KernelError);  // its square underflows
    EXPECT_EQ(s.stats(), before);
    // A short but usable direction still sets the axis.
    const auto p = points(s, Cell::vertices(s, Cell::torus(s, {}, 1.0, 0.25, 4, 4, {1e-12, 0, 0})));
    for (const Point3& q : p) EXPECT_LE(std::fabs(q.x), 0.25 + 1e-12);
}

TEST_F(SolidTest, HugeSegmentCountsAreRefusedBeforeAnyRecord) {
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    // In 64 bits this product wraps to 1, and the 2^32 pair below wraps to 0. A limit checked on
    // the wrapped product would let both through.
    EXPECT_THROW(Cell::sphere(s, {}, 1.0, huge, huge), KernelError);  // u * v wraps
    EXPECT_THROW(Cell::sphere(s, {}, 1.0, 1ull << 32, 1ull << 32), KernelError);
    // Integer division rounds down, so adding 1 before doubling puts the product just past the
    // limit whether the limit is odd or even.
    EXPECT_THROW(Cell::sphere(s, {}, 1.0, shape::kMaxFaces / 2 + 1, 2), KernelError);
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, shape::kMaxFaces / 4 + 1, 4, {0, 0, 1}), KernelError);
    EXPECT_THROW(Cell::cylinder(s, {}, shape::kMaxFaces + 1, 1.0, 1.0), KernelError);
    EXPECT_THROW(Cell::torus(s, {}, 1.0, 0.25, huge, 5, {0, 0, 1}), KernelError);
    EXPECT_THROW(Cell::cone(s, {}, huge, 1.0, 1.0), KernelError);
    EXPECT_THROW(Cell::cylinder(s, {}, huge, 1.0, 1.0), KernelError);
    EXPECT_EQ(s.stats(), counts(0, 0, 0));
}

TEST_F(SolidTest, RoofsOverHoledBasesAreClosedAndHollowedUnderTheHole) {
    // The hole rises to the same apex or ridge as the outline: the roof's volume
    // less the hole's own pyramid (4 / 3) or gable (a prismatoid of 8 / 3).
    const CellHandle hip = Cell::pyramid_roof(s, holed_square(), 1.0);
    EXPECT_TRUE(closed(hip));
    // Base area times height over three, for outline and hole alike, which leaves 4.
    EXPECT_NEAR(Cell::volume(s, hip), 16.0 / 3 - 4.0 / 3, 1e-12);
    const CellHandle gable = Cell::gable_roof(s, holed_square(), 1.0);
    EXPECT_TRUE(closed(gable));
    // The outline's gable is 4 * 1 / 2 * 4 = 8. The hole's part narrows from a 2 x 2 square to a
    // ridge of length 4; its middle section is 3 x 1, so the volume is (4 + 4 * 3 + 0) / 6 = 8 /
    // 3.
    EXPECT_NEAR(Cell::volume(s, gable), 8.0 - 8.0 / 3, 1e-12);
    const CellHandle shed = Cell::shed_roof(s, holed_square(), 1.0);
    EXPECT_TRUE(closed(shed));
    EXPECT_EQ(Face::internal_boundaries(s, Cell::faces(s, shed)[1]).size(), 1u);
    EXPECT_GT(Cell::volume(s, shed), 0.0);
}

}  // namespace

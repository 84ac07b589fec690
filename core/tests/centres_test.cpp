// Centres of mass and centroids of every kind.
#include <gtest/gtest.h>

#include <cmath>

#include "builders.h"
#include "geometry/ring_geometry.h"
#include "topology/cell_complex.h"
#include "topology/centres.h"
#include "topology/vertex.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Compares each coordinate on its own, so a failure shows which one is off. Tests far from the
// origin pass a wider tolerance.
void expect_near(Point3 a, Point3 b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct CentresTest : ::testing::Test {
    TopologyStore s;

    // The cell bounded by the four triangles of the origin and the unit points.
    CellHandle tetrahedron() {
        std::vector<VertexHandle> p = vertices_at(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        auto tri = [&](int a, int b, int c) { return s.add_face(Wire::by_vertices(s, {p[a], p[b], p[c]}, true), {}); };
        return s.add_cell(Shell::by_faces(s, {tri(0, 2, 1), tri(0, 1, 3), tri(0, 3, 2), tri(1, 2, 3)}), {});
    }
};

TEST_F(CentresTest, PointKindsGiveTheirOwnPoints) {
    VertexHandle a = s.add_vertex(1, 2, 3), b = s.add_vertex(3, -2, 0);
    EXPECT_EQ(Centres::center_of_mass(s, a), (Point3{1, 2, 3}));
    EXPECT_EQ(Centres::centroid(s, a), (Point3{1, 2, 3}));
    EdgeHandle e = s.add_edge(a, b);
    EXPECT_EQ(Centres::center_of_mass(s, e), (Point3{2, 0, 1.5}));
    EXPECT_EQ(Centres::centroid(s, e), (Point3{2, 0, 1.5}));
    // A loop edge's one vertex counts twice, which changes nothing.
    EXPECT_EQ(Centres::centroid(s, s.add_edge(b, b)), (Point3{3, -2, 0}));
}

// Hole vertices weigh as much as outer ones: x = (0 + 4 + 4 + 0 + 1 + 2 + 2 + 1) / 8 = 1.75, where
// weighing by area would give about 2.03. The open wire likewise averages its three points, not
// its segment lengths.
TEST_F(CentresTest, WireAndFaceWithAHoleAverageAllTheirVertices) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}});
    EXPECT_EQ(Centres::center_of_mass(s, f), (Point3{1.75, 1.75, 0}));
    EXPECT_EQ(Centres::centroid(s, f), (Point3{1.75, 1.75, 0}));
    WireHandle open = Wire::by_vertices(s, vertices_at(s, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}), false);
    EXPECT_EQ(Centres::center_of_mass(s, open), (Point3{2, 1, 0}));
    EXPECT_EQ(Centres::centroid(s, open), (Point3{2, 1, 0}));
}

TEST_F(CentresTest, ShellAndCellWeighFacesByArea) {
    CellHandle unit = box(s, {0, 0, 0});
    EXPECT_EQ(Centres::center_of_mass(s, unit), (Point3{0.5, 0.5, 0.5}));
    EXPECT_EQ(Centres::center_of_mass(s, Cell::outer_shell(s, unit)), (Point3{0.5, 0.5, 0.5}));

    CellHandle t = tetrahedron();
    expect_near(Centres::centroid(s, t), {0.25, 0.25, 0.25});
    // Three faces have area 1/2 and the slanted one sqrt(3)/2. Face centres have x = 1/3 except on
    // the face in x = 0, so k = ((2 + sqrt(3)) / 6) / ((3 + sqrt(3)) / 2), about 0.263. The check
    // against 0.26 keeps it distinct from the vertex mean of 0.25.
    const double k = (2 + std::sqrt(3.0)) / (9 + 3 * std::sqrt(3.0));
    expect_near(Centres::center_of_mass(s, t), {k, k, k});
    EXPECT_GT(k, 0.26);
}

TEST_F(CentresTest, CellComplexWeighsCellsByVolume) {
    CellHandle small = box(s, {0, 0, 0}), large = box(s, {1, 0, 0}, 2.0);
    CellComplexHandle cc = CellComplex::by_cells(s, {small, large});
    // The volumes are 1 and 8, and the centres (0.5, 0.5, 0.5) and (2, 1, 1), so the larger box
    // pulls the result close to its own centre.
    expect_near(Centres::center_of_mass(s, cc), {(0.5 + 8 * 2) / 9, (0.5 + 8) / 9, (0.5 + 8) / 9});
    // The centroid is the plain mean of the distinct vertices (one corner is shared).
    const std::vector<Point3> p = Vertex::points(s, CellComplex::vertices(s, cc));
    ASSERT_EQ(p.size(), 15u);
    expect_near(Centres::centroid(s, cc), Ring::mean(p));

    // Cells without volume (open shells) and a complex without cells: the origin.
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(1, 1), 1.0, {5, 5, 5});
    // Dropping a face opens the shell. The box stands at (5, 5, 5), so falling back on areas or
    // vertices would show up as a point far from the origin.
    faces.pop_back();
    CellHandle open = s.add_cell(Shell::by_faces(s, faces), {});
    EXPECT_EQ(Centres::center_of_mass(s, CellComplex::by_cells(s, {open})), (Point3{}));
    EXPECT_EQ(Centres::center_of_mass(s, CellComplex::by_cells(s, {})), (Point3{}));
    EXPECT_EQ(Centres::centroid(s, CellComplex::by_cells(s, {})), (Point3{}));
}

TEST_F(CentresTest, FarFromTheOriginAsAtTheOrigin) {
    for (double d : {1e4, 1e6, 1e8}) {
        const Point3 o = far_offset(d);
        const CellComplexHandle cc = CellComplex::by_cells(s, {box(s, o, 0.3), box(s, {o.x + 0.3, o.y, o.z}, 0.3)});
        const CellHandle t = box(s, {o.x + 0.1, o.y - 0.2, o.z + 0.35}, 0.7);
        // The spacing of doubles grows with their size, so the tolerance grows with d: at 1e8 it
        // is about 1.8e-7. A fixed 1e-12 would be finer than the coordinates themselves can hold
        // there.
        const double allowed = 8 * d * 0x1p-52;
        expect_near(Centres::center_of_mass(s, cc), {o.x + 0.3, o.y + 0.15, o.z + 0.15}, allowed);
        expect_near(Centres::centroid(s, cc), {o.x + 0.3, o.y + 0.15, o.z + 0.15}, allowed);
        expect_near(Centres::center_of_mass(s, t), {o.x + 0.45, o.y + 0.15, o.z + 0.7}, allowed);
    }
}

// An empty cluster gives the origin rather than a division by zero. Were the repeated vertex
// counted twice, x would be 2 / 3 instead of 1.
TEST_F(CentresTest, ClustersAverageTheirVertices) {
    ClusterHandle empty = s.add_cluster({});
    EXPECT_EQ(Centres::center_of_mass(s, empty), (Point3{}));
    EXPECT_EQ(Centres::centroid(s, empty), (Point3{}));
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(2, 4, 6);
    ClusterHandle c = s.add_cluster({a, b, a});  // repeats count once
    EXPECT_EQ(Centres::center_of_mass(s, c), (Point3{1, 2, 3}));
    EXPECT_EQ(Centres::centroid(s, c), (Point3{1, 2, 3}));
}

TEST_F(CentresTest, StaleHandlesAreRefused) {
    box(s, {0, 0, 0});
    // The handles go wrong in different ways: a wrong id at an index in use, an index past the
    // stored cells, and kinds of which the store holds none. Both functions must refuse each of
    // them.
    for (AnyHandle h : {AnyHandle(VertexHandle{999, 0}), AnyHandle(CellHandle{1, 7}), AnyHandle(ClusterHandle{1, 0}),
                        AnyHandle(CellComplexHandle{5, 0})}) {
        EXPECT_THROW(Centres::center_of_mass(s, h), StaleHandleError);
        EXPECT_THROW(Centres::centroid(s, h), StaleHandleError);
    }
}

}  // namespace

// The triangle mesh value: normals, area and the OBJ and STL texts.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/triangle_mesh.h"
#include "utilities/parallel.h"

namespace vf {
namespace {

TriangleMesh one_triangle() {
    TriangleMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {{0, 1, 2}};
    m.compute_normals();
    return m;
}

TEST(TriangleMeshText, OneTriangle) {
    TriangleMesh m = one_triangle();
    EXPECT_EQ(m.to_obj(),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1//1 2//2 3//3\n");
    EXPECT_EQ(m.to_stl(),
              "solid mesh\nfacet normal 0 0 1\n  outer loop\n    vertex 0 0 0\n    vertex 1 0 0\n    vertex 0 1 0\n"
              "  endloop\nendfacet\nendsolid mesh\n");
    m.normals.reset();
    EXPECT_EQ(m.to_obj(), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
}

TEST(TriangleMeshText, DegenerateTriangleAndSignedZero) {
    TriangleMesh m;
    m.vertices = {{2.5, -0.0, 0.5}, {2.5, -0.0, 0.5}, {1e-7, 0, 0}};
    m.triangles = {{0, 1, 2}};
    m.compute_normals();
    EXPECT_EQ(m.to_stl(),
              "solid mesh\nfacet normal 0 0 0\n  outer loop\n    vertex 2.5 -0 0.5\n    vertex 2.5 -0 0.5\n"
              "    vertex 0.0000001 0 0\n  endloop\nendfacet\nendsolid mesh\n");
    EXPECT_EQ(m.area(), 0.0);
    // The zero cross product leaves every normal at zero.
    EXPECT_EQ(m.to_obj().substr(m.to_obj().find("vn")), "vn 0 0 0\nvn 0 0 0\nvn 0 0 0\nf 1//1 2//2 3//3\n");
}

TEST(TriangleMeshText, EmptyMesh) {
    TriangleMesh m;
    m.compute_normals();
    ASSERT_TRUE(m.normals.has_value());
    EXPECT_TRUE(m.normals->empty());
    EXPECT_EQ(m.to_obj(), "");
    EXPECT_EQ(m.to_stl(), "solid mesh\nendsolid mesh\n");
    double a = m.area();
    EXPECT_EQ(a, 0.0);
    EXPECT_TRUE(std::signbit(a));
}

TEST(TriangleMeshNormals, AreaWeightedSumPerVertexAndZeroForUnused) {
    TriangleMesh m;
    // A big triangle in z = 0 and a small one in x = 0 sharing vertex 0; vertex 4 unused.
    m.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1}, {9, 9, 9}, {0, 1, 0}};
    m.triangles = {{0, 1, 2}, {0, 5, 3}};
    m.normals = std::vector<Point3>{{7, 7, 7}};  // replaced, not extended
    m.compute_normals();
    ASSERT_EQ(m.normals->size(), 6u);
    // (0,0,16) + (1,0,0), normalised.
    const double r = 1.0 / std::sqrt(257.0);
    EXPECT_DOUBLE_EQ((*m.normals)[0].x, r);
    EXPECT_DOUBLE_EQ((*m.normals)[0].z, 16.0 * r);
    EXPECT_EQ((*m.normals)[1], (Point3{0, 0, 1}));
    EXPECT_EQ((*m.normals)[3], (Point3{1, 0, 0}));
    EXPECT_EQ((*m.normals)[4], (Point3{0, 0, 0}));
}

// Many triangles: the pooled sum groups additions differently from a plain
// loop but covers every triangle exactly once.
TEST(TriangleMeshArea, PooledSumMatchesPlainSum) {
    TriangleMesh m;
    double plain = 0.0;
    for (std::uint32_t i = 0; i < 50001; ++i) {
        double s = 1.0 + (i % 7);
        m.vertices.push_back({double(i), 0, 0});
        m.vertices.push_back({double(i) + s, 0, 0});
        m.vertices.push_back({double(i), s, 0});
        m.triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
        plain += 0.5 * s * s;
    }
    EXPECT_NEAR(m.area(), plain, plain * 1e-12);
    parallel::WorkerLimit one(1);
    EXPECT_EQ(m.area(), plain);  // one worker: the plain order
    EXPECT_EQ(one_triangle().area(), 0.5);
}

TEST(TriangleMeshAppend, ShiftsIndicesAndDropsNormals) {
    TriangleMesh whole = one_triangle();
    whole.append(one_triangle());
    EXPECT_EQ(whole.vertices.size(), 6u);
    EXPECT_EQ(whole.triangles[1], (TriangleMesh::Triangle{3, 4, 5}));
    EXPECT_FALSE(whole.normals.has_value());
}

}  // namespace
}  // namespace vf

// Faces and cells of the store as triangles and triangle meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "mesh/mesh_generator.h"
#include "mesh/triangulate.h"
#include "topology/cell_complex.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/views.h"
#include "topology/wire.h"
#include "utilities/vec3.h"

namespace vf {
namespace {

class MeshFixture : public ::testing::Test {
protected:
    TopologyStore s;

    std::vector<VertexHandle> vertices(std::initializer_list<Point3> pts) {
        std::vector<VertexHandle> out;
        for (const Point3& p : pts) out.push_back(s.add_vertex(p.x, p.y, p.z));
        return out;
    }
    FaceHandle face(const std::vector<VertexHandle>& outer, std::vector<std::vector<VertexHandle>> holes = {}) {
        std::vector<WireHandle> inner;
        for (auto& h : holes) inner.push_back(Wire::by_vertices(s, h, true));
        return s.add_face(Wire::by_vertices(s, outer, true), std::move(inner));
    }
    CellHandle cell(std::vector<FaceHandle> faces, std::vector<ShellHandle> inner = {}) {
        return s.add_cell(Shell::by_faces(s, std::move(faces)), std::move(inner));
    }
    // Unit box from its corners, each face wound outward (or all inward).
    std::vector<FaceHandle> box_faces(const std::vector<VertexHandle>& v, bool inward = false) {
        std::vector<std::vector<int>> rings = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                               {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        std::vector<FaceHandle> out;
        for (auto ring : rings) {
            if (inward) std::reverse(ring.begin(), ring.end());
            std::vector<VertexHandle> hs;
            for (int i : ring) hs.push_back(v[i]);
            out.push_back(face(hs));
        }
        return out;
    }
    std::vector<VertexHandle> box_corners(double side = 1.0) {
        return vertices({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0},
                         {0, 0, side}, {side, 0, side}, {side, side, side}, {0, side, side}});
    }
};

TEST_F(MeshFixture, SquareFaceAsThePlainScanCutsIt) {
    auto v = vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    FaceHandle f = face(v);
    using Tri = std::array<VertexHandle, 3>;
    EXPECT_EQ(MeshGenerator::face_triangles(s, f), (std::vector<Tri>{{v[3], v[0], v[1]}, {v[1], v[2], v[3]}}));
    TriangleMesh m = MeshGenerator::from_face(s, f);
    EXPECT_EQ(m.vertices, (std::vector<Point3>{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(m.triangles, (std::vector<TriangleMesh::Triangle>{{0, 1, 2}, {2, 3, 0}}));
    EXPECT_EQ(*m.normals, std::vector<Point3>(4, Point3{0, 0, 1}));
    EXPECT_EQ(m.area(), 1.0);
}

TEST_F(MeshFixture, TriangleFaceIsTakenAsListedEvenWithoutNormal) {
    auto v = vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    using Tri = std::array<VertexHandle, 3>;
    EXPECT_EQ(MeshGenerator::face_triangles(s, face(v)), (std::vector<Tri>{{v[0], v[1], v[2]}}));
}

// Faces that give no triangles give an empty mesh with normals present.
TEST_F(MeshFixture, FacesWithoutTriangles) {
    auto two = vertices({{0, 0, 0}, {1, 0, 0}});
    auto line = vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});  // no normal
    for (FaceHandle f : {face(two), face(line)}) {
        EXPECT_TRUE(MeshGenerator::face_triangles(s, f).empty());
        TriangleMesh m = MeshGenerator::from_face(s, f);
        EXPECT_TRUE(m.vertices.empty());
        ASSERT_TRUE(m.normals.has_value());
        EXPECT_TRUE(m.normals->empty());
        EXPECT_TRUE(std::signbit(m.area()));
    }
}

TEST_F(MeshFixture, NanCoordinatesDoNotCrash) {
    const double nan = std::nan("");
    auto v = vertices({{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}, {0, 0.5, 0}});
    TriangleMesh m = MeshGenerator::from_face(s, face(v));
    EXPECT_LE(m.triangles.size(), 3u);
    for (const auto& t : m.triangles)
        for (auto i : t) EXPECT_LT(i, m.vertices.size());
}

TEST_F(MeshFixture, StaleFaceIsRefused) {
    FaceHandle f = face(vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    s.clear();
    EXPECT_THROW(MeshGenerator::face_triangles(s, f), KernelError);
    EXPECT_THROW(MeshGenerator::from_face(s, f), KernelError);
}

// A hole is bridged into the outline: no triangle covers it, none overlaps
// another, and the mesh area is the face area; hole corners are shared once.
TEST_F(MeshFixture, FaceWithHolesMeshesAroundThem) {
    auto outer = vertices({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    auto hole_a = vertices({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}});
    auto hole_b = vertices({{2.5, 3.5, 0}, {3.5, 3.5, 0}, {3.5, 2.5, 0}, {2.5, 2.5, 0}});  // clockwise
    TriangleMesh m = MeshGenerator::from_face(s, face(outer, {hole_a, hole_b}));
    EXPECT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.triangles.size(), 4u + 6u + 6u - 2u);
    EXPECT_DOUBLE_EQ(m.area(), 14.0);
    for (const auto& t : m.triangles) {
        Point3 c = vec::scale(vec::add(vec::add(m.vertices[t[0]], m.vertices[t[1]]), m.vertices[t[2]]), 1.0 / 3.0);
        EXPECT_FALSE(c.x > 0.5 && c.x < 1.5 && c.y > 0.5 && c.y < 1.5);
        EXPECT_FALSE(c.x > 2.5 && c.x < 3.5 && c.y > 2.5 && c.y < 3.5);
        Point3 n = vec::cross(vec::sub(m.vertices[t[1]], m.vertices[t[0]]), vec::sub(m.vertices[t[2]], m.vertices[t[0]]));
        EXPECT_GE(n.z, 0.0);
    }
}

// A keyhole outline (as a Boolean cut leaves it) walks its slit there and
// back: both passes count, so the window stays open.
TEST_F(MeshFixture, KeyholeOutlineKeepsBothPassesOfItsSlit) {
    auto v = vertices({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 2, 0}, {1, 2, 0},
                       {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}});
    std::vector<VertexHandle> walk = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[5], v[4]};
    FaceHandle f = s.add_face(Wire::by_vertices(s, walk, true), {});
    TriangleMesh m = MeshGenerator::from_face(s, f);
    EXPECT_EQ(m.triangles.size(), walk.size() - 2);
    EXPECT_EQ(m.vertices.size(), 10u);
    EXPECT_DOUBLE_EQ(m.area(), 12.0);
}

constexpr const char* kUnitBoxObj =
    "v 1 0 0\nv 0 0 0\nv 0 1 0\nv 1 1 0\n"
    "v 0 1 1\nv 0 0 1\nv 1 0 1\nv 1 1 1\n"
    "v 0 0 1\nv 0 0 0\nv 1 0 0\nv 1 0 1\n"
    "v 1 1 0\nv 0 1 0\nv 0 1 1\nv 1 1 1\n"
    "v 0 1 0\nv 0 0 0\nv 0 0 1\nv 0 1 1\n"
    "v 1 0 1\nv 1 0 0\nv 1 1 0\nv 1 1 1\n"
    "vn 0 0 -1\nvn 0 0 -1\nvn 0 0 -1\nvn 0 0 -1\n"
    "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
    "vn 0 -1 0\nvn 0 -1 0\nvn 0 -1 0\nvn 0 -1 0\n"
    "vn 0 1 0\nvn 0 1 0\nvn 0 1 0\nvn 0 1 0\n"
    "vn -1 0 0\nvn -1 0 0\nvn -1 0 0\nvn -1 0 0\n"
    "vn 1 0 0\nvn 1 0 0\nvn 1 0 0\nvn 1 0 0\n"
    "f 1//1 2//2 3//3\nf 3//3 4//4 1//1\n"
    "f 5//5 6//6 7//7\nf 7//7 8//8 5//5\n"
    "f 9//9 10//10 11//11\nf 11//11 12//12 9//9\n"
    "f 13//13 14//14 15//15\nf 15//15 16//16 13//13\n"
    "f 17//17 18//18 19//19\nf 19//19 20//20 17//17\n"
    "f 21//21 22//22 23//23\nf 23//23 24//24 21//21\n";

// Signed zeros come from the cross products of each facet.
constexpr const char* kUnitBoxStl =
    "solid mesh\n"
    "facet normal 0 0 -1\n  outer loop\n    vertex 1 0 0\n    vertex 0 0 0\n    vertex 0 1 0\n  endloop\nendfacet\n"
    "facet normal 0 0 -1\n  outer loop\n    vertex 0 1 0\n    vertex 1 1 0\n    vertex 1 0 0\n  endloop\nendfacet\n"
    "facet normal 0 0 1\n  outer loop\n    vertex 0 1 1\n    vertex 0 0 1\n    vertex 1 0 1\n  endloop\nendfacet\n"
    "facet normal 0 -0 1\n  outer loop\n    vertex 1 0 1\n    vertex 1 1 1\n    vertex 0 1 1\n  endloop\nendfacet\n"
    "facet normal 0 -1 0\n  outer loop\n    vertex 0 0 1\n    vertex 0 0 0\n    vertex 1 0 0\n  endloop\nendfacet\n"
    "facet normal 0 -1 0\n  outer loop\n    vertex 1 0 0\n    vertex 1 0 1\n    vertex 0 0 1\n  endloop\nendfacet\n"
    "facet normal 0 1 0\n  outer loop\n    vertex 1 1 0\n    vertex 0 1 0\n    vertex 0 1 1\n  endloop\nendfacet\n"
    "facet normal -0 1 0\n  outer loop\n    vertex 0 1 1\n    vertex 1 1 1\n    vertex 1 1 0\n  endloop\nendfacet\n"
    "facet normal -1 0 0\n  outer loop\n    vertex 0 1 0\n    vertex 0 0 0\n    vertex 0 0 1\n  endloop\nendfacet\n"
    "facet normal -1 0 0\n  outer loop\n    vertex 0 0 1\n    vertex 0 1 1\n    vertex 0 1 0\n  endloop\nendfacet\n"
    "facet normal 1 0 0\n  outer loop\n    vertex 1 0 1\n    vertex 1 0 0\n    vertex 1 1 0\n  endloop\nendfacet\n"
    "facet normal 1 0 -0\n  outer loop\n    vertex 1 1 0\n    vertex 1 1 1\n    vertex 1 0 1\n  endloop\nendfacet\n"
    "endsolid mesh\n";

using Corners = std::array<std::array<double, 3>, 3>;

// A triangle started at its least corner: a turn of the same winding is the
// same triangle, the other winding is not.
Corners canonical(Corners t) {
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::array<double, 3> three_numbers(std::istringstream& line) {
    std::array<double, 3> p{};
    line >> p[0] >> p[1] >> p[2];
    return p;
}

// The triangles an OBJ text holds, by their corners' positions.
std::multiset<Corners> obj_triangles(const std::string& text) {
    std::vector<std::array<double, 3>> points;
    std::multiset<Corners> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") points.push_back(three_numbers(words));
        if (tag != "f") continue;
        Corners t{};
        for (auto& corner : t) {
            std::string ref;
            words >> ref;
            corner = points.at(std::stoul(ref) - 1);
        }
        out.insert(canonical(t));
    }
    return out;
}

// The facets an STL text holds: each normal with its triangle.
std::multiset<std::pair<std::array<double, 3>, Corners>> stl_facets(const std::string& text) {
    std::multiset<std::pair<std::array<double, 3>, Corners>> out;
    std::istringstream in(text);
    std::array<double, 3> normal{};
    Corners t{};
    std::size_t corner = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag, skip;
        words >> tag;
        if (tag == "facet") words >> skip, normal = three_numbers(words), corner = 0;
        if (tag == "vertex") t.at(corner++) = three_numbers(words);
        if (tag == "endfacet") out.insert({normal, canonical(t)});
    }
    return out;
}

// The text with every number written as '#': its format, whatever the order of its triangles.
std::string format_of(const std::string& text) {
    static const std::regex number("-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?");
    return std::regex_replace(text, number, "#");
}

// The same triangles, wound the same way, in the same text format; the order
// of the triangles and of the shared corners may change.
TEST_F(MeshFixture, UnitBoxCellTextsHoldItsTriangles) {
    TriangleMesh m = MeshGenerator::from_cell(s, cell(box_faces(box_corners())));
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.triangles.size(), 12u);
    EXPECT_EQ(m.area(), 6.0);
    const std::string obj = m.to_obj(), stl = m.to_stl();
    EXPECT_EQ(obj_triangles(obj), obj_triangles(kUnitBoxObj));
    EXPECT_EQ(stl_facets(stl), stl_facets(kUnitBoxStl));
    EXPECT_EQ(obj_triangles(kUnitBoxObj).size(), 12u);
    EXPECT_EQ(stl_facets(kUnitBoxStl).size(), 12u);
    EXPECT_EQ(format_of(obj), format_of(kUnitBoxObj));
    EXPECT_EQ(format_of(stl), format_of(kUnitBoxStl));
}

// Every facet of a cell mesh faces away from the cell, however its faces are stored.
void expect_outward(const TriangleMesh& m, const Point3& centre) {
    double volume = 0.0;
    for (const auto& t : m.triangles) {
        const Point3 &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
        Point3 n = vec::cross(vec::sub(b, a), vec::sub(c, a));
        Point3 mid = vec::scale(vec::add(vec::add(a, b), c), 1.0 / 3.0);
        EXPECT_GT(vec::dot(n, vec::sub(mid, centre)), 0.0);
        volume += vec::dot(a, vec::cross(b, c)) / 6.0;
    }
    EXPECT_NEAR(volume, 8.0, 1e-12);
}

TEST_F(MeshFixture, CellFacesAreWrittenOutwardWhateverTheirStoredWinding) {
    auto v = box_corners(2.0);
    expect_outward(MeshGenerator::from_cell(s, cell(box_faces(v))), {1, 1, 1});
    expect_outward(MeshGenerator::from_cell(s, cell(box_faces(v, true))), {1, 1, 1});
    // Some faces turned over, as a face shared with a neighbouring cell may be.
    auto mixed = box_faces(v);
    mixed[1] = Face::flip(s, mixed[1]);
    mixed[4] = Face::flip(s, mixed[4]);
    expect_outward(MeshGenerator::from_cell(s, cell(mixed)), {1, 1, 1});
    // Faces on vertices of their own share no edge: each is decided on its own.
    std::vector<FaceHandle> loose;
    for (FaceHandle f : box_faces(v, true)) {
        std::vector<VertexHandle> copy;
        for (VertexHandle h : Face::vertices(s, f)) {
            Point3 p = read_record(s, h, [](const VertexRecord& r) { return Point3{r.x, r.y, r.z}; });
            copy.push_back(s.add_vertex(p.x, p.y, p.z));
        }
        loose.push_back(face(copy));
    }
    expect_outward(MeshGenerator::from_cell(s, cell(loose)), {1, 1, 1});
}

// Two boxes side by side made into a complex share one face, stored wound
// outward for one of them only: each cell still meshes it outward for itself.
TEST_F(MeshFixture, CellsOfAComplexMeshTheirSharedFaceOutward) {
    auto left_corners = box_corners(2.0);
    auto right_corners = vertices({{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0},
                                   {2, 0, 2}, {4, 0, 2}, {4, 2, 2}, {2, 2, 2}});
    CellHandle left = cell(box_faces(left_corners));
    CellHandle right = cell(box_faces(right_corners));
    ASSERT_EQ(CellComplex::faces(s, CellComplex::by_cells(s, {left, right})).size(), 11u);
    expect_outward(MeshGenerator::from_cell(s, left), {1, 1, 1});
    TriangleMesh r = MeshGenerator::from_cell(s, right);
    for (Point3& p : r.vertices) p.x -= 2.0;  // the same box, moved onto the first
    expect_outward(r, {1, 1, 1});
}

TEST_F(MeshFixture, CellCavitiesAreNotMeshed) {
    auto outer = box_faces(box_corners(2.0));
    ShellHandle cavity = Shell::by_faces(s, box_faces(box_corners(1.0)));
    TriangleMesh m = MeshGenerator::from_cell(s, cell(outer, {cavity}));
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.triangles.size(), 12u);
    EXPECT_EQ(m.area(), 24.0);
}

}  // namespace
}  // namespace vf

// OBJ and ASCII STL text of a triangle mesh: one growing buffer, line feeds only.
#include <charconv>
#include <string>

#include "mesh/number_text.h"
#include "mesh/triangle_mesh.h"
#include "utilities/vec3.h"
#include "utilities/interrupt.h"
#include "utilities/text_room.h"

namespace vf {
namespace {

// More than any one line takes ("vn " and three numbers, "f" and three pairs of indices).
constexpr std::size_t kLongestLine = 160;

// The longest 64-bit number has 20 digits, so the buffer cannot run out and the error code of the
// conversion is left unread.
void append_index(std::string& out, std::uint64_t i) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, res.ptr);
}

// "<prefix>x y z\n"
void append_point_line(std::string& out, const char* prefix, const Point3& p) {
    out += prefix;
    append_number(out, p.x);
    out += ' ';
    append_number(out, p.y);
    out += ' ';
    append_number(out, p.z);
    out += '\n';
}

// Writes all "v" lines, then all "vn" lines, then the faces, so that every index in a face refers
// to a line already written. An empty mesh gives an empty string.
std::string obj_text(const TriangleMesh& m) {
    const auto& vertices = m.vertices;
    const auto& normals = m.normals;
    const auto& triangles = m.triangles;
    std::string out;
    // Only an estimate: with normals each vertex takes two lines, hence 80 in place of 40. The
    // string can still grow past it.
    out.reserve(vertices.size() * (normals ? 80 : 40) + triangles.size() * 40);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        interrupt::poll_every(k);
        text_room(out, kLongestLine);
        append_point_line(out, "v ", vertices[k]);
    }
    // With normals, vertex i uses normal i: "f 1//1 2//2 3//3".
    if (normals)
        for (std::size_t k = 0; k < normals->size(); ++k) {
            interrupt::poll_every(k);
            text_room(out, kLongestLine);
            append_point_line(out, "vn ", (*normals)[k]);
        }
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        interrupt::poll_every(k);
        const TriangleMesh::Triangle& t = triangles[k];
        text_room(out, kLongestLine);
        out += 'f';
        for (std::uint32_t i : t) {
            out += ' ';
            // OBJ counts from 1. Widening before the addition keeps the largest 32-bit index,
            // 4294967295, from wrapping round to 0.
            append_index(out, std::uint64_t(i) + 1);
            if (normals) {
                out += "//";
                append_index(out, std::uint64_t(i) + 1);
            }
        }
        out += '\n';
    }
    return out;
}

// STL has no shared vertices, so each triangle writes its three points in full. A mesh without
// triangles still gives the "solid" and "endsolid" lines.
std::string stl_text(const TriangleMesh& m) {
    const auto& vertices = m.vertices;
    const auto& triangles = m.triangles;
    std::string out;
    out.reserve(30 + triangles.size() * 250);
    out += "solid mesh\n";
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        interrupt::poll_every(k);
        const TriangleMesh::Triangle& t = triangles[k];
        text_room(out, 5 * kLongestLine);
        const Point3& a = vertices[t[0]];
        const Point3& b = vertices[t[1]];
        const Point3& c = vertices[t[2]];
        // The direction comes from the winding, not from the mesh's own normals, which belong to
        // vertices: (0,0,0), (1,0,0), (0,1,0) gives 0 0 1, and swapping two corners would flip it.
        append_point_line(out, "facet normal ", vec::normalize_or_zero(vec::cross(vec::sub(b, a), vec::sub(c, a))));
        out += "  outer loop\n";
        append_point_line(out, "    vertex ", a);
        append_point_line(out, "    vertex ", b);
        append_point_line(out, "    vertex ", c);
        out += "  endloop\nendfacet\n";
    }
    out += "endsolid mesh\n";
    return out;
}

}  // namespace

std::string TriangleMesh::to_obj() const {
    // The description is passed as a lambda, so its string is built only if it is called for.
    return out_of_memory_for([&] { return "the OBJ text of " + std::to_string(triangles.size()) + " triangles"; },
                             [&] { return obj_text(*this); });
}

std::string TriangleMesh::to_stl() const {
    return out_of_memory_for([&] { return "the STL text of " + std::to_string(triangles.size()) + " triangles"; },
                             [&] { return stl_text(*this); });
}

}  // namespace vf

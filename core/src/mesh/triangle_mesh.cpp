/*
 * Derives per-vertex normals and total area from one shared cross product per triangle, and joins
 * meshes by shifting indices.
 */
#include "mesh/triangle_mesh.h"

#include "utilities/interrupt.h"
#include "utilities/parallel.h"
#include "utilities/vec3.h"

namespace vf {
namespace {

// The length is twice the triangle's area: (0,0,0), (2,0,0), (0,3,0) give (0,0,6), area 3. Larger
// triangles therefore weigh more in the vertex normals.
Point3 triangle_cross(const std::vector<Point3>& v, const TriangleMesh::Triangle& t) {
    const Point3& p0 = v[t[0]];
    return vec::cross(vec::sub(v[t[1]], p0), vec::sub(v[t[2]], p0));
}

}  // namespace

void TriangleMesh::compute_normals() {
    std::vector<Point3> sums(vertices.size(), Point3{0.0, 0.0, 0.0});
    interrupt::for_polling(triangles.size(), [&](std::size_t k) {
        Point3 c = triangle_cross(vertices, triangles[k]);
        for (std::uint32_t i : triangles[k]) sums[i] = vec::add(sums[i], c);
    });
    interrupt::for_polling(sums.size(), [&](std::size_t i) { sums[i] = vec::normalize_or_zero(sums[i]); });
    // Stored only once complete, so an exception earlier leaves the previous normals in place.
    normals = std::move(sums);
}

double TriangleMesh::area() const {
    auto leaf = [this](std::size_t begin, std::size_t end) {
        // Negative zero is the exact identity of addition; starting from 0.0 would turn a sum of
        // -0.0 into 0.0.
        double sum = -0.0;
        for (std::size_t i = begin; i < end; ++i) sum += 0.5 * vec::length(triangle_cross(vertices, triangles[i]));
        return sum;
    };
    return parallel::reduce(triangles.size(), leaf, [](double left, double right) { return left + right; });
}

void TriangleMesh::append(const TriangleMesh& other) {
    // Checked before anything changes, so a refused append leaves this mesh intact and shifted
    // indices fit 32 bits.
    if (vertices.size() + other.vertices.size() > UINT32_MAX) throw KernelError("Mesh has too many vertices");
    // Taken before the insert grows the count: with 4 vertices here, {0, 1, 2} becomes {4, 5, 6}.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (std::size_t k = 0; k < other.triangles.size(); ++k) {
        interrupt::poll_every(k);
        const Triangle& t = other.triangles[k];
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    normals.reset();
}

}  // namespace vf

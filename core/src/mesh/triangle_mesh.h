// A triangle mesh as a plain value: copied coordinates, index triples and
// optional per-vertex normals. It holds no handles and never touches the store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utilities/errors.h"
#include "utilities/point3.h"

namespace vf {

struct TriangleMesh {
    using Triangle = std::array<std::uint32_t, 3>;

    std::vector<Point3> vertices;
    std::vector<Triangle> triangles;         // every index below vertices.size()
    std::optional<std::vector<Point3>> normals;  // one per vertex once computed

    // Replaces the normals: per vertex, the normalised sum of the unnormalised
    // cross products of the triangles that use it ((0, 0, 0) for none).
    void compute_normals();

    // Total triangle area, summed on the worker pool; -0.0 without triangles.
    // The grouping of the additions follows the pool, so the last bits may
    // differ between machines.
    double area() const;

    // Wavefront OBJ and ASCII STL text (obj_stl.cpp).
    std::string to_obj() const;
    std::string to_stl() const;

    // Appends `other` with its indices shifted past this mesh's vertices;
    // normals are dropped (the caller computes them for the whole).
    void append(const TriangleMesh& other);
};

}  // namespace vf

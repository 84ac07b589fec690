// Two-dimensional coordinates of points in the plane across a normal.
#pragma once

#include <cmath>
#include <vector>

#include "topology/types.h"
#include "utilities/vec3.h"

namespace vf::polygon {

struct Flat {
    double s, t;
};

// An orthonormal pair (u, v) across `normal` with u x v along the normal, so a
// ring running counter-clockwise about the normal runs counter-clockwise in (s, t).
struct PlaneFrame {
    Point3 u, v;
    explicit PlaneFrame(const Point3& normal) {
        Point3 axis = std::fabs(normal.x) < 0.9 ? Point3{1.0, 0.0, 0.0} : Point3{0.0, 1.0, 0.0};
        u = vec::normalize_or_zero(vec::cross(axis, normal));
        v = vec::cross(normal, u);
    }
    Flat operator()(const Point3& p) const { return {vec::dot(u, p), vec::dot(v, p)}; }
};

inline std::vector<Flat> flatten(const std::vector<Point3>& points, const Point3& normal) {
    PlaneFrame frame(normal);
    std::vector<Flat> out;
    out.reserve(points.size());
    for (const Point3& p : points) out.push_back(frame(p));
    return out;
}

}  // namespace vf::polygon

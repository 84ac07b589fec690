// Two-dimensional coordinates of points in the plane across a normal.
#pragma once

#include <vector>

#include "geometry/ring_geometry.h"

namespace vf::polygon {

struct Flat {
    double s, t;
};

// (s, t) along the in-plane axes u, v of the plane across `normal` through
// `origin`; u x v points along the normal, so a ring running counter-clockwise
// about the normal runs counter-clockwise in (s, t). An origin among the
// points keeps their differences' digits however far they lie from zero.
inline std::vector<Flat> flatten(const std::vector<Point3>& points, const Point3& normal, const Point3& origin) {
    const Ring::PlaneFrame frame = Ring::PlaneFrame::make(origin, normal);
    std::vector<Flat> out;
    out.reserve(points.size());
    for (const Point3& p : points) {
        auto [s, t] = frame.map(p);
        out.push_back({s, t});
    }
    return out;
}

}  // namespace vf::polygon

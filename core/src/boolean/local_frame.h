// The coordinates a Boolean operation works in: the inputs moved so that the
// centre of their joint box is the origin, and scaled by a power of two so
// that their size is about 1. Every tolerance of the operation (the plane
// band, the weld distance, sliver and on-edge tests) is a fixed number in
// these units, so it scales with the inputs' extent; and since the scale never
// falls below a small part of the distance from the origin, it also covers
// the spacing of neighbouring doubles far away. Moving into the frame is exact
// for points near the centre relative to their distance from the origin, and
// scaling by a power of two is always exact.
#pragma once

#include <algorithm>
#include <cmath>

#include "utilities/vec3.h"

namespace vf::Boolean {

struct LocalFrame {
    Point3 origin;
    double unit = 1.0;  // a power of two
    double inverse = 1.0;
    // The spacing of doubles at the inputs' distance from the origin, in
    // frame units: how far the rounding of a stored coordinate may move a
    // corner.
    double grain = 0.0;

    // The frame of a joint box (minimum and maximum corner); a box that is
    // not finite, or has no size at all, keeps unit 1.
    static LocalFrame of(Point3 lo, Point3 hi) {
        LocalFrame f;
        const Point3 centre{0.5 * lo.x + 0.5 * hi.x, 0.5 * lo.y + 0.5 * hi.y, 0.5 * lo.z + 0.5 * hi.z};
        const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        const double reach = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                       std::fabs(hi.y), std::fabs(hi.z)});
        // Far from the origin, doubles are spaced about 1.1e-16 of the
        // distance: the band (1e-10 units) stays some ten times that.
        const double size = std::max(extent, 1e-5 * reach);
        if (!(std::isfinite(size) && std::isfinite(reach) && size > 1e-290 && size < 1e290)) return f;
        f.origin = centre;
        int exponent = 0;
        std::frexp(size, &exponent);
        f.unit = std::ldexp(1.0, exponent);
        f.inverse = std::ldexp(1.0, -exponent);
        f.grain = (std::nextafter(reach, HUGE_VAL) - reach) * f.inverse;
        return f;
    }
    Point3 to_local(Point3 p) const { return vec::scale(vec::sub(p, origin), inverse); }
    Point3 to_global(Point3 q) const { return vec::add(vec::scale(q, unit), origin); }
};

}  // namespace vf::Boolean

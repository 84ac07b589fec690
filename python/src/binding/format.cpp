/*
 * Rounds numbers to a decimal position, fills short coordinate lists and prints fixed four-decimal
 * text.
 */
#include "format.h"

#include <cmath>
#include <cstdio>

namespace vf::py {

double round_mantissa(double v, std::int32_t m) {
    // Widened to 64 bits first, because negating the smallest int32 would overflow.
    std::uint32_t e = m < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(m)) : static_cast<std::uint32_t>(m);
    double p = 1.0, base = 10.0;
    while (e) {  // square-and-multiply over the bits of |m|
        if (e & 1u) p *= base;
        base *= base;
        e >>= 1;
    }
    if (m < 0) p = 1.0 / p;
    // With m = 400 p is infinite, and with m = -400 it is 0; otherwise v = 1234, m = -2 gives
    // round(12.34) / 0.01 = 1200.
    if (std::isinf(p) || p == 0.0) return std::nan("");
    return std::round(v * p) / p;
}

Point3 padded_point(const std::vector<double>& items, Point3 fill) {
    const std::size_t n = items.size();
    return Point3{n > 0 ? items[0] : fill.x, n > 1 ? items[1] : fill.y, n > 2 ? items[2] : fill.z};
}

std::string fixed4(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The largest double needs 309 digits, a sign, a point and four decimals, so 400 bytes hold
    // it.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.4f", v);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace vf::py

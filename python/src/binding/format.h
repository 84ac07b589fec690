// Number helpers shared by every class: mantissa rounding and the texts of reprs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"

namespace vf::py {

// round(v * 10^m) / 10^m, halves away from zero; NaN when 10^|m| overflows.
double round_mantissa(double v, std::int32_t m);
inline double round_mantissa(double v, std::optional<std::int32_t> m) { return m ? round_mantissa(v, *m) : v; }
inline double round_mantissa(double v, Mantissa m) { return round_mantissa(v, m.digits); }

// Fixed notation with four decimals, ties to even; "NaN", "inf", "-inf"; keeps "-0.0000".
std::string fixed4(double v);
// "true" / "false".
inline const char* flag_text(bool b) { return b ? "true" : "false"; }

// A point or direction from a list of numbers: the first three items are used,
// missing ones are taken from `fill` (each method says what it fills with).
Point3 padded_point(const std::vector<double>& items, Point3 fill);

}  // namespace vf::py

// Decimal text of a 64-bit float for the mesh writers.
#pragma once

#include <string>

namespace vf {

// The shortest digits that read back as the same float, written in plain
// positional notation (no exponent, no decimal point for integral values):
// 1 for 1.0, -0 for -0.0, 0.0000001 for 1e-7, NaN, inf, -inf.
void append_number(std::string& out, double v);

}  // namespace vf

#include "mesh/number_text.h"

#include <charconv>
#include <cmath>

namespace vf {

void append_number(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    if (std::signbit(v)) out += '-';
    v = std::fabs(v);
    if (v == 0.0) {
        out += '0';
        return;
    }
    // Shortest round-trip digits in scientific form, "d.ddde+XX", then moved
    // into place: fixed-format conversion would print exact integer digits.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    char digits[20];
    int count = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    // The exponent, "e+XX" or "e-XX"; the buffer has no terminating zero.
    const char* e = p + 1;
    if (e < res.ptr && *e == '+') ++e;
    int exponent = 0;
    std::from_chars(e, res.ptr, exponent);
    int point = exponent + 1;         // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, static_cast<std::size_t>(count));
    } else if (point >= count) {
        out.append(digits, static_cast<std::size_t>(count));
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits + point, static_cast<std::size_t>(count - point));
    }
}

}  // namespace vf

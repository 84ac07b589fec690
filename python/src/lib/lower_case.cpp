/*
 * Lower-cases UTF-8 text byte by byte when it is pure ASCII, and otherwise through Python's own
 * str.lower, so other alphabets follow Python's rules.
 */
#include "lib/lower_case.h"

#include <algorithm>

#include "binding/convert.h"
#include "utilities/ascii_case.h"

namespace vf::py {

std::string lower_case(std::string text) {
    // The unsigned type matters: as a signed char, a byte above 0x7F would be negative and pass
    // the test.
    const auto ascii = [](unsigned char c) { return c < 0x80; };
    if (std::all_of(text.begin(), text.end(), ascii)) return ascii_lower(std::move(text));
    // "surrogatepass" lets encoded lone surrogates through instead of raising an error.
    Ref s = check(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogatepass"));
    Ref low = check(PyObject_CallMethod(s.get(), "lower", nullptr));
    return From<std::string>::convert(low.get(), true);
}

}  // namespace vf::py

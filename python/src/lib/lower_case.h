// Lower-casing of text parameters, written once for every class.
#pragma once

#include <string>

namespace vf::py {

// `text` lower-cased as Python's str.lower does it: an ASCII text by mapping A to
// Z (all str.lower changes there), any other text through str.lower itself, so
// that every Unicode letter maps as in Python. Only U+0130 and U+212A lower to
// ASCII letters (i with a combining dot, k) from outside ASCII.
std::string lower_case(std::string text);

}  // namespace vf::py

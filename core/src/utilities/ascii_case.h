// Lower-casing of ASCII letters, written once for the core and the Python layer
// (which lower-cases other text as Python's str.lower does).
#pragma once

#include <string>

namespace vf {

// A to Z become a to z; every other byte stays as it is.
inline std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace vf

// Sample dictionaries shared by the dictionary tests.
#pragma once

#include <string>
#include <vector>

#include "dictionary/dictionary.h"

namespace vf::testing {

inline std::vector<std::string> keys_of(const Dictionary& d) {
    std::vector<std::string> out;
    for (const auto& e : d) out.push_back(e.key);
    return out;
}

inline Dictionary numbered(int n) {
    Dictionary d;
    for (int i = 0; i < n; ++i) d.set("key" + std::to_string(i), DictionaryValue(i));
    return d;
}

}  // namespace vf::testing

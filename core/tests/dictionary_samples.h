// Sample dictionaries shared by the dictionary tests.
#pragma once

#include <algorithm>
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

// Container levels of a value (0 for a scalar, 1 for a list of scalars, ...),
// counted no deeper than `limit`.
inline int value_depth(const DictionaryValue& v, int limit = kMaxValueDepth + 1) {
    if (limit <= 0) return 0;
    int inner = 0;
    if (v.is(DictionaryValue::Tag::List)) {
        for (const DictionaryValue& item : v.as_list()) inner = std::max(inner, value_depth(item, limit - 1));
    } else if (v.is(DictionaryValue::Tag::Dict)) {
        for (const Dictionary::Entry& e : v.as_dict()) inner = std::max(inner, value_depth(e.value, limit - 1));
    } else {
        return 0;
    }
    return 1 + inner;
}

}  // namespace vf::testing

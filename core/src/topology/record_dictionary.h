// Reading and writing the dictionary of any record, generic over its kind. Each
// operation validates the handle and holds only that kind's table lock, shared
// to read and exclusive to write; copies are made under the lock and nothing
// else runs there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dictionary/dictionary.h"
#include "topology/store.h"
#include "topology/views.h"

namespace vf {

// A copy of the record's dictionary.
template <TopologyKind K>
Dictionary get_dictionary(const TopologyStore& s, Handle<K> h) {
    return read_record(s, h, [](const auto& r) { return r.dictionary.clone(); });
}

// Replaces the record's dictionary by `d` (the caller's copy). The old entries
// are freed after the table lock is released.
template <TopologyKind K>
void replace_dictionary(TopologyStore& s, Handle<K> h, Dictionary d) {
    s.edit_dictionary(h, [&](Dictionary& mine) { mine.swap(d); });
}

// A copy of the value at `key`, or nothing when the key is absent.
template <TopologyKind K>
std::optional<DictionaryValue> get_dictionary_value(const TopologyStore& s, Handle<K> h, std::string_view key) {
    return read_record(s, h, [&](const auto& r) -> std::optional<DictionaryValue> {
        const DictionaryValue* v = r.dictionary.find(key);
        if (!v) return std::nullopt;
        return *v;
    });
}

// Sets one key; a present key keeps its place and gets the new value.
template <TopologyKind K>
void set_dictionary_value(TopologyStore& s, Handle<K> h, std::string key, DictionaryValue value) {
    s.edit_dictionary(h, [&](Dictionary& mine) { mine.set(std::move(key), std::move(value)); });
}

// The same for a handle of any kind.
Dictionary get_dictionary(const TopologyStore& s, AnyHandle h);
void replace_dictionary(TopologyStore& s, AnyHandle h, Dictionary d);

namespace Shell {
inline Dictionary get_dictionary(const TopologyStore& s, ShellHandle h) { return vf::get_dictionary(s, h); }
}  // namespace Shell

}  // namespace vf

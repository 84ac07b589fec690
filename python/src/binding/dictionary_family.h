// The dictionary family every entity class carries: GetDictionary,
// SetDictionary, GetDictionaryValue and SetDictionaryValue, written once and
// instantiated per kind. A class gets it by one item in its method table:
//     dictionary_family<TopologyKind::Face>(),
//
// Values are converted before the outer store lock is taken and Python results
// are made after it is released; inside, each method holds only its kind's
// table lock for the copy or the store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dict_value.h"
#include "dictionary_object.h"
#include "method.h"
#include "store_access.h"
#include "topology/record_dictionary.h"

namespace vf::py {

// The word the family's docstrings use for each kind.
constexpr const char* family_noun(TopologyKind k) noexcept {
    switch (k) {
        case TopologyKind::Vertex: return "vertex";
        case TopologyKind::Edge: return "edge";
        case TopologyKind::Wire: return "wire";
        case TopologyKind::Face: return "face";
        case TopologyKind::Shell: return "shell";
        case TopologyKind::Cell: return "cell";
        case TopologyKind::CellComplex: return "cell complex";
        case TopologyKind::Cluster: return "cluster";
    }
    return "topology";
}

// The class-level reader and replacer, for callers holding a handle of any kind
// (the Topology class).
inline Dictionary read_entity_dictionary(AnyHandle h) {
    return with_store([&](TopologyStore& s) { return get_dictionary(s, h); });
}
inline void replace_entity_dictionary(AnyHandle h, const Dictionary& d) {
    with_store([&](TopologyStore& s) { replace_dictionary(s, h, d.clone()); });
}

template <TopologyKind K>
struct DictionaryFamily {
    static Dictionary get_dictionary(Handle<K> self) {
        return with_store([&](TopologyStore& s) { return vf::get_dictionary(s, self); });
    }

    static void set_dictionary(Handle<K> self, DictRead dictionary) {
        // The copy is made before the table lock is taken; inside it the maps
        // are only exchanged.
        with_store([&](TopologyStore& s) { replace_dictionary(s, self, dictionary->map.clone()); });
    }

    static std::optional<DictionaryValue> get_dictionary_value(Handle<K> self, std::string key) {
        return with_store([&](TopologyStore& s) { return vf::get_dictionary_value(s, self, key); });
    }

    static void set_dictionary_value(Handle<K> self, std::string key, Any value) {
        DictionaryValue converted = python_to_dict_value(value.obj);
        with_store([&](TopologyStore& s) { vf::set_dictionary_value(s, self, std::move(key), std::move(converted)); });
    }
};

template <TopologyKind K>
std::vector<MethodDef> dictionary_family() {
    using F = DictionaryFamily<K>;
    const std::string noun = family_noun(K);
    // Docstrings live as long as the type, which lives as long as the process.
    static const std::string summaries[4] = {
        "Get the dictionary attached to this " + noun,
        "Set the dictionary for this " + noun,
        "Set a single key-value pair in the " + noun + "'s dictionary",
        "Get a value from the " + noun + "'s dictionary",
    };
    return {
        method<&F::get_dictionary>("GetDictionary($self)", summaries[0].c_str()),
        method<&F::set_dictionary>("SetDictionary($self, dictionary)", summaries[1].c_str()),
        method<&F::set_dictionary_value>("SetDictionaryValue($self, key, value)", summaries[2].c_str()),
        method<&F::get_dictionary_value>("GetDictionaryValue($self, key)", summaries[3].c_str()),
    };
}

}  // namespace vf::py

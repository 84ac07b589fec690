/*
 * Forwards dictionary reads and writes on a handle whose kind is known only at run time: a switch
 * on the kind makes the typed handle, and a generic lambda passes it to the overload for that
 * type.
 */
#include "dictionary/record_dictionary.h"

namespace vf {

namespace {

// Calls f with the handle as its typed handle.
template <class F>
decltype(auto) with_typed(AnyHandle h, F&& f) {
    switch (h.kind) {
        case TopologyKind::Vertex: return f(h.as<TopologyKind::Vertex>());
        case TopologyKind::Edge: return f(h.as<TopologyKind::Edge>());
        case TopologyKind::Wire: return f(h.as<TopologyKind::Wire>());
        case TopologyKind::Face: return f(h.as<TopologyKind::Face>());
        case TopologyKind::Shell: return f(h.as<TopologyKind::Shell>());
        case TopologyKind::Cell: return f(h.as<TopologyKind::Cell>());
        case TopologyKind::CellComplex: return f(h.as<TopologyKind::CellComplex>());
        case TopologyKind::Cluster: break;
    }
    // Cluster returns here rather than inside the switch, so a kind outside the listed ones also
    // ends on a return.
    return f(h.as<TopologyKind::Cluster>());
}

}  // namespace

Dictionary get_dictionary(const TopologyStore& s, AnyHandle h) {
    return with_typed(h, [&](auto typed) { return get_dictionary(s, typed); });
}

void replace_dictionary(TopologyStore& s, AnyHandle h, Dictionary d) {
    with_typed(h, [&](auto typed) { replace_dictionary(s, typed, std::move(d)); });
}

}  // namespace vf

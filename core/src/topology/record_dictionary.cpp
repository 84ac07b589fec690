/*
 * Turns a handle of any kind into its typed form and forwards to the matching template.
 */
#include "topology/record_dictionary.h"

namespace vf {

// The typed handle selects the template overload, so this does not recurse.
Dictionary get_dictionary(const TopologyStore& s, AnyHandle h) {
    return with_typed(h, [&](auto typed) { return get_dictionary(s, typed); });
}

void replace_dictionary(TopologyStore& s, AnyHandle h, Dictionary d) {
    with_typed(h, [&](auto typed) { replace_dictionary(s, typed, std::move(d)); });
}

}  // namespace vf

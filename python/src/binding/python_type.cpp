#include "python_type.h"

namespace vf::py {

std::vector<TypeAlias> type_aliases() {
    std::string kinds;
    for (int k = 0; k < kKindCount; ++k) kinds += (k ? " | " : "") + std::string(kind_name(static_cast<TopologyKind>(k)));
    return {
        {"_AnyTopology", kinds},
        // What dict_value_to_python makes of a stored value.
        {"_DictValue", "int | float | str | bool | list[_DictValue] | dict[str, _DictValue] | None"},
    };
}

}  // namespace vf::py

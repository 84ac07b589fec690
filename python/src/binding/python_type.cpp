#include "python_type.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace vf::py {
namespace {

std::string kind_list(KindSet kinds, const char* separator) {
    std::string out;
    for (int k = 0; k < kKindCount; ++k) {
        if (!(kinds & kind_bit(static_cast<TopologyKind>(k)))) continue;
        if (!out.empty()) out.append(separator);
        out.append(kind_name(static_cast<TopologyKind>(k)));
    }
    return out;
}

// What type texts asked the stub to declare, in the order first asked. Only
// the calls that read types (the stub data, under the interpreter lock) add.
std::vector<StubDeclaration>& asked() {
    static std::vector<StubDeclaration> declarations;
    return declarations;
}

const std::string& ask(StubDeclaration d) {
    std::vector<StubDeclaration>& all = asked();
    const auto same = std::find_if(all.begin(), all.end(), [&](const StubDeclaration& a) { return a.name == d.name; });
    if (same != all.end()) return same->name;
    all.push_back(std::move(d));
    return all.back().name;
}

}  // namespace

std::string kinds_union(KindSet kinds) {
    if (kinds == kAllKinds) return "_AnyTopology";
    return kind_list(kinds, " | ");
}

std::string kinds_type_variable(KindSet kinds) {
    // "_AnyTopologyT", "_AnyTopologyButClusterT", or the kinds themselves ("_FaceCellT").
    // (Appended, not added: GCC 12 warns falsely of a literal added to a string.)
    const KindSet left_out = static_cast<KindSet>(kAllKinds & ~kinds);
    std::string name = "_";
    if (left_out != 0 && std::popcount(kinds) <= 3) name.append(kind_list(kinds, ""));
    else name.append("AnyTopology");
    if (left_out != 0 && std::popcount(kinds) > 3) name.append("But").append(kind_list(left_out, ""));
    name.append("T");
    std::string lines = name;
    lines.append(" = TypeVar(\"").append(name).append("\", bound=").append(kinds_union(kinds)).append(")");
    if (lines.size() > 100) {  // the stub's lines stay short
        lines = name;
        lines.append(" = TypeVar(\n    \"").append(name).append("\", bound=").append(kinds_union(kinds)).append("\n)");
    }
    return ask({name, lines});
}

std::string stub_import(const std::string& module, const std::string& name) {
    std::string lines = "from ";
    lines.append(module).append(" import ").append(name);
    return ask({name, lines, true});
}

std::vector<StubDeclaration> stub_declarations() {
    std::vector<StubDeclaration> out = {
        {"_Float", "_Float: TypeAlias = SupportsFloat | SupportsIndex"},
        {"_Sequence",
         "_T_co = TypeVar(\"_T_co\", covariant=True)\n"
         "\n"
         "class _Sequence(Protocol[_T_co]):\n"
         "    \"\"\"A list, tuple, range, NumPy array or any other sequence but a str.\"\"\"\n"
         "    def __len__(self) -> int: ...\n"
         "    def __getitem__(self, index: int, /) -> _T_co: ...\n"},
        {"_AnyTopology", std::string("_AnyTopology: TypeAlias = ").append(kind_list(kAllKinds, " | "))},
        // What dict_value_to_python makes of a stored value.
        {"_DictValue", "_DictValue: TypeAlias = int | float | str | bool | list[_DictValue] | dict[str, _DictValue] | None"},
    };
    out.insert(out.end(), asked().begin(), asked().end());
    return out;
}

}  // namespace vf::py

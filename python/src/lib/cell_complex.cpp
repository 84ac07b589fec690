// The CellComplex class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cell_complex_class() {
    static const ClassSpec spec{"CellComplex", "Python wrapper for CellComplex", sizeof(EntityObject), nullptr, nullptr, nullptr, {dictionary_family<TopologyKind::CellComplex>()}};
    return spec;
}

}  // namespace vf::py

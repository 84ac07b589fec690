// The CellComplex class.
#include "binding/dictionary_family.h"
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cell_complex_class() {
    static const ClassSpec spec{
        .name = "CellComplex",
        .doc = "Python wrapper for CellComplex",
        .basicsize = sizeof(EntityObject),
        .methods = {dictionary_family<TopologyKind::CellComplex>()},
    };
    return spec;
}

}  // namespace vf::py

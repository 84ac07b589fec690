// The CellComplex class.
#include "binding/method.h"

namespace vf::py {

const ClassSpec& cell_complex_class() {
    static const ClassSpec spec{"CellComplex", "Python wrapper for CellComplex", sizeof(EntityObject), nullptr, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py

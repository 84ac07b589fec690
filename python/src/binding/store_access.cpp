#include "store_access.h"

namespace vf::py {

GlobalStore& global_store() {
    static GlobalStore* const g = new GlobalStore();  // lives until the process ends
    return *g;
}

}  // namespace vf::py

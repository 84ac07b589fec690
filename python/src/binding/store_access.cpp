#include "store_access.h"

namespace vf::py {

GlobalStore& global_store() {
    static GlobalStore* const g = new GlobalStore();  // lives until the process ends
    return *g;
}

void clear_global_store() {
    GlobalStore& g = global_store();
    WriteGuard guard(g.outer);
    g.store.clear();
}

}  // namespace vf::py

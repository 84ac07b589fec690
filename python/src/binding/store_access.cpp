#include "store_access.h"

#include "graph/read_cache.h"

namespace vf::py {

GlobalStore& global_store() {
    static GlobalStore* const g = new GlobalStore();  // lives until the process ends
    return *g;
}

void clear_global_store() {
    GlobalStore& g = global_store();
    WriteGuard guard(g.outer);
    g.store.clear();
    GraphUtil::clear_read_cache();  // the graphs it holds were read from the records just dropped
}

}  // namespace vf::py

#include "cluster/hdbscan.h"

#include "topology/types.h"

namespace vf::Cluster::hdbscan {

std::uint32_t find(std::vector<std::uint32_t>& parent, std::uint32_t x) {
    if (x >= parent.size()) throw KernelError("element outside the parent array");
    std::uint32_t root = x;
    std::size_t steps = 0;
    while (parent[root] != root) {
        root = parent[root];
        if (root >= parent.size() || ++steps > parent.size()) throw KernelError("parent array is not a forest");
    }
    while (parent[x] != root) {
        std::uint32_t next = parent[x];
        parent[x] = root;
        x = next;
    }
    return root;
}

}  // namespace vf::Cluster::hdbscan

/*
 * Keeps disjoint sets as trees in one parent array, where a root is its own parent. Work starts
 * from singletons; unite then looks up both roots through find and links them. Since find also
 * rewrites the paths it walks, even a lookup changes the array.
 */
#include "cluster/union_find.h"

#include <numeric>

#include "topology/types.h"

namespace vf::Cluster::hdbscan {

std::uint32_t find(std::vector<std::uint32_t>& parent, std::uint32_t x) {
    if (x >= parent.size()) throw KernelError("element outside the parent array");
    // Iterative, so that a long chain cannot exhaust the call stack.
    std::uint32_t root = x;
    std::size_t steps = 0;
    while (parent[root] != root) {
        root = parent[root];
        // A walk without a cycle visits each element at most once, so more steps than elements
        // proves a loop.
        if (root >= parent.size() || ++steps > parent.size()) throw KernelError("parent array is not a forest");
    }
    // The walk above has already checked this chain up to its root, so no further checks are
    // needed.
    while (parent[x] != root) {
        std::uint32_t next = parent[x];
        parent[x] = root;
        x = next;
    }
    return root;
}

void unite(std::vector<std::uint32_t>& parent, std::vector<std::uint32_t>& rank, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = find(parent, a);
    const std::uint32_t rb = find(parent, b);
    if (ra == rb) return;
    if (rank[ra] < rank[rb]) {
        parent[ra] = rb;
    } else {
        parent[rb] = ra;
        if (rank[ra] == rank[rb]) ++rank[ra];
    }
}

std::vector<std::uint32_t> singletons(std::size_t n) {
    std::vector<std::uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::uint32_t{0});
    return parent;
}

}  // namespace vf::Cluster::hdbscan

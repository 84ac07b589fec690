/*
 * Turns an edge list into compressed rows in two passes over the edges: the first counts row
 * lengths, which running sums turn into offsets, and the second writes the entries. Both passes
 * must skip the same edges, or the entries would not fit the rows.
 */
#include "graph/adjacency.h"

#include "utilities/errors.h"
#include "utilities/interrupt.h"

namespace vf::graph {

Adjacency build_adjacency(std::size_t vertex_count, const std::vector<std::uint32_t>& ends) {
    if (vertex_count > kMaxVertices) throw KernelError("A graph has at most 2147483647 vertices");
    if (ends.size() / 2 >= kNone) throw KernelError("A graph has at most 4294967294 edges");
    Adjacency a;
    a.offsets.assign(vertex_count + 1, 0);
    const std::size_t edge_count = ends.size() / 2;
    auto joins = [&](std::size_t e) {
        const std::uint32_t i = ends[2 * e], j = ends[2 * e + 1];
        return i != kNone && j != kNone && i != j;
    };
    for (std::size_t e = 0; e < edge_count; ++e) {
        interrupt::poll_every(e);
        if (!joins(e)) continue;
        ++a.offsets[ends[2 * e] + 1];
        ++a.offsets[ends[2 * e + 1] + 1];
    }
    // Counts were stored one place up, so running sums give row starts: edges 0-1 and 1-2 make
    // counts 0,1,2,1 and offsets 0,1,3,4.
    for (std::size_t v = 0; v < vertex_count; ++v) {
        interrupt::poll_every(v);
        a.offsets[v + 1] += a.offsets[v];
    }
    a.targets.resize(a.offsets.back());
    a.edges.resize(a.offsets.back());
    // Write cursors, one per row; the offsets themselves must stay unchanged.
    std::vector<std::size_t> fill(a.offsets.begin(), a.offsets.end() - 1);
    for (std::size_t e = 0; e < edge_count; ++e) {
        interrupt::poll_every(e);
        if (!joins(e)) continue;
        const std::uint32_t i = ends[2 * e], j = ends[2 * e + 1];
        const std::size_t at_i = fill[i]++, at_j = fill[j]++;
        a.targets[at_i] = j;
        a.targets[at_j] = i;
        a.edges[at_i] = a.edges[at_j] = static_cast<std::uint32_t>(e);
    }
    return a;
}

}  // namespace vf::graph

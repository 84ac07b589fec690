// A graph's adjacency as plain arrays: for each vertex position a row of
// neighbour positions, rows laid end to end. Rows list neighbours in the order
// of the edges that join them, once per joining edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graph/position_index.h"

namespace vf::graph {

// Vertex positions are 32-bit and depths signed 32-bit, so a graph has at most
// this many vertices.
inline constexpr std::size_t kMaxVertices = 2147483647;

struct Adjacency {
    std::vector<std::size_t> offsets{0};   // row i is [offsets[i], offsets[i + 1])
    std::vector<std::uint32_t> targets;    // neighbour positions, row by row
    std::vector<std::uint32_t> edges;      // the edge-list position behind each entry

    std::size_t vertex_count() const noexcept { return offsets.size() - 1; }
    std::span<const std::uint32_t> row(std::uint32_t v) const noexcept {
        return {targets.data() + offsets[v], targets.data() + offsets[v + 1]};
    }
    std::size_t degree(std::uint32_t v) const noexcept { return offsets[v + 1] - offsets[v]; }
};

// `ends` holds two vertex positions per edge, in edge-list order: where its
// start and its end were located (kNone when not). Each edge whose two ends
// were located at two different vertices puts each end in the other's row; the
// rest contribute nothing.
Adjacency build_adjacency(std::size_t vertex_count, const std::vector<std::uint32_t>& ends);

}  // namespace vf::graph

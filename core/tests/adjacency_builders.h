// Adjacency arrays from index pairs, for the tests of the graph algorithms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "graph/adjacency.h"

namespace vf::testing {

using IndexPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

inline graph::Adjacency adjacency_of(std::size_t n, const IndexPairs& edges) {
    std::vector<std::uint32_t> ends;
    for (auto [a, b] : edges) ends.push_back(a), ends.push_back(b);
    return graph::build_adjacency(n, ends);
}

}  // namespace vf::testing

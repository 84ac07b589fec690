// The union-find forest that turns spanning-tree edges into clusters: a parent
// index per element (initially itself) and a rank per element (initially 0).
#pragma once

#include <cstdint>
#include <vector>

namespace vf::Cluster::hdbscan {

// Root of x, with full path compression. Refuses an x outside the forest and a
// parent array that is not a forest (an index out of range or a cycle).
std::uint32_t find(std::vector<std::uint32_t>& parent, std::uint32_t x);

// Joins the trees of a and b by rank: the lower-ranked root goes under the
// other; on equal ranks b's root goes under a's, whose rank grows by one.
void unite(std::vector<std::uint32_t>& parent, std::vector<std::uint32_t>& rank, std::uint32_t a, std::uint32_t b);

// A forest of n single-element trees.
std::vector<std::uint32_t> singletons(std::size_t n);

}  // namespace vf::Cluster::hdbscan

// Pieces of the HDBSCAN method over plain arrays of point indices.
#pragma once

#include <cstdint>
#include <vector>

namespace vf::Cluster::hdbscan {

// Root of x in a union-find forest, with full path compression. An x outside
// the array, or a parent array that is not a forest, is refused (KernelError).
std::uint32_t find(std::vector<std::uint32_t>& parent, std::uint32_t x);

}  // namespace vf::Cluster::hdbscan

// The middle steps of the HDBSCAN method: the single-linkage hierarchy of a
// spanning tree, condensed by a minimum cluster size, and the clusters chosen
// from it by excess of mass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/reachability_tree.h"

namespace vf::Cluster::hdbscan {

// Per point, the selected cluster it lies in (clusters numbered in no
// particular order), or -1. The root of the hierarchy is selected only when it
// is the only cluster. Parts of a spanning forest hang under a root at
// infinite distance.
std::vector<std::int64_t> selected_clusters(std::size_t n, const std::vector<TreeEdge>& tree,
                                            std::uint64_t min_cluster_size);

}  // namespace vf::Cluster::hdbscan

// The HDBSCAN method over a plain list of points: core distances, the minimum
// spanning tree of mutual reachability (O(n) memory), the condensed
// single-linkage hierarchy and its clusters chosen by excess of mass; the tree
// edges inside those clusters are united in a union-find forest whose large
// enough components become the labels.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Cluster::hdbscan {

// One label per point: -1 for noise, clusters numbered from 0 in the order of
// their lowest point index. Core distances count min(n - 1, max(min_samples, 1))
// neighbours.
std::vector<std::int32_t> labels(const std::vector<Point3>& points, std::uint64_t min_cluster_size,
                                 std::uint64_t min_samples);

}  // namespace vf::Cluster::hdbscan

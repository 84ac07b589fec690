// The first steps of the HDBSCAN method: core distances and the minimum
// spanning tree of mutual reachability, both without an n x n matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Cluster::hdbscan {

// Per point, the value at position k of its sorted Euclidean distances to all
// n points (its own 0 included, NaN distances sorted last): for points at
// distinct positions the distance to the k-th nearest other point. k < n.
std::vector<double> core_distances(const std::vector<Point3>& points, std::size_t k);

struct TreeEdge {
    std::uint32_t tree_point;  // the lowest-index tree point that reaches new_point at weight
    std::uint32_t new_point;
    double weight;
};

// Prim's algorithm from point 0 over the mutual reachability max(distance,
// core of one, core of the other): NaN core distances are passed over, a NaN
// distance makes the reach NaN (never taken). Each round the point
// outside the tree with the smallest reach joins (ties to the lowest index);
// the edges come in that order. Points whose reach never falls below the
// largest finite double join no edge.
std::vector<TreeEdge> spanning_tree(const std::vector<Point3>& points, const std::vector<double>& core);

}  // namespace vf::Cluster::hdbscan

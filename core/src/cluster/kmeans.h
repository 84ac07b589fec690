// Lloyd's k-means over a plain list of points, from deterministic seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Cluster {

// The first min(k, n) farthest-point seeds: point 0, then each time the
// lowest-index point farthest (squared distance) from its nearest seed so far;
// point 0 again once every point left coincides with a seed.
std::vector<std::uint32_t> kmeans_seeds(const std::vector<Point3>& points, std::uint64_t k);

// One label per point, from 0 to min(k, n) - 1: Lloyd iterations from the
// seeds until the labels repeat, the largest centroid shift falls below
// `tolerance`, or `max_iterations` have run (0: every label 0). Empty for
// n = 0 or k = 0.
std::vector<std::uint32_t> kmeans(const std::vector<Point3>& points, std::uint64_t k, std::uint64_t max_iterations,
                                  double tolerance);

}  // namespace vf::Cluster

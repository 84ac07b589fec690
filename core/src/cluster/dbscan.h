// DBSCAN over a plain list of points.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/point3.h"

namespace vf::Cluster {

// One label per point: -1 for noise, else the cluster number. The neighbours
// of a point are the other points whose squared distance is at most eps²; a
// point with at least `min_samples` of them is a core point. Core points within
// reach of one another form a cluster, and every other point within reach of a
// core point joins the first such cluster (textbook DBSCAN). Clusters are
// numbered from 0 in the order of their lowest-index core point.
std::vector<std::int32_t> dbscan(const std::vector<Point3>& points, double eps, std::uint64_t min_samples);

}  // namespace vf::Cluster

// Communities over an adjacency: local moving of single vertices between
// communities (one level of the Louvain method) and the modularity of a
// labelling. A vertex's degree is its row length; m is half their sum.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/adjacency.h"

namespace vf::graph {

// Sweeps over the positions in order, moving each vertex at once to the
// neighbouring community of the largest modularity gain
//   (K[c] - K[ci]) / m - resolution k_i (T[c] - (T[ci] - k_i)) / (2 m^2)
// (K: i's neighbours per community, T: degree totals per community) when that
// gain is above 0; of equal gains the community met first in i's row wins.
// Stops after a sweep without a move or after `max_sweeps` sweeps. Labels are
// numbered 0, 1, ... by first appearance in position order.
std::vector<std::uint32_t> louvain(const Adjacency& a, double resolution, std::uint64_t max_sweeps);

// (E - S / 2m) / 2m with E the row entries whose two ends share a label and S
// the sum over labels of the squared degree total; 0.0 when the labelling is
// not one per vertex or there are no entries.
double modularity(const Adjacency& a, const std::vector<std::uint64_t>& labels);

// Labels renumbered 0, 1, ... by first appearance; each label is below the
// count of labels given.
std::vector<std::uint32_t> renumber(const std::vector<std::uint32_t>& labels);

}  // namespace vf::graph

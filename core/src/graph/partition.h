// Partitions of an adjacency into labelled parts: label propagation, a
// spectral split and the removal of edges of highest betweenness.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/adjacency.h"

namespace vf::graph {

// Sweeps in position order (at most 100), each vertex with neighbours taking
// at once the label most frequent in its row; of equally frequent labels the
// one first met last in the row wins. Renumbered by first appearance.
std::vector<std::uint32_t> label_propagation(const Adjacency& a);

// 50 power iterations on (c I - L), c twice the largest degree, L the
// Laplacian (repeated entries counted), from x_i = (i - n/2) / n, the mean
// removed and the vector normalised at each step: they approach the Fiedler
// vector. For parts <= 2 the label is 0 where x < 0, else 1; for more, ranks
// of x (stable) in runs of n div parts. With n <= parts every vertex is its
// own part.
std::vector<std::uint32_t> spectral_partition(const Adjacency& a, std::uint64_t parts);

// With parts >= 2, removes the pair of highest edge betweenness (of equal
// scores the highest pair) over the neighbour sets, rescoring after each
// removal, until there are at least `parts` components or no pair is left;
// then numbers the components by their lowest position.
std::vector<std::uint32_t> edge_betweenness_partition(const Adjacency& a, std::uint64_t parts);

}  // namespace vf::graph

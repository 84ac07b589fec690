// Vertex centralities over an adjacency: PageRank, betweenness, closeness and
// degree centrality, one value per vertex position. A neighbour listed twice
// in a row counts twice everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/adjacency.h"

namespace vf::graph {

// Power iteration from 1/n everywhere: each step starts every value at
// (1 - damping) / n and spreads each vertex's value times the damping over its
// row (over all vertices when the row is empty), the additions to each value
// made in vertex order. Stops after `max_iterations` steps or once the summed
// absolute change of a step is below `convergence`.
std::vector<double> pagerank(const Adjacency& a, double damping, std::uint64_t max_iterations, double convergence);

// Brandes' betweenness: each unordered pair's shortest paths counted once;
// normalised by 2 / ((n - 1)(n - 2)) when asked (not for n = 2).
std::vector<double> betweenness(const Adjacency& a, bool normalized);

// For vertex i, searched from sources[i] (where its position is located, or
// kNone): r reached vertices at summed depth s give ((r / s) r) / (n - 1);
// 0.0 when nothing is reached.
std::vector<double> closeness(const Adjacency& a, const std::vector<std::uint32_t>& sources);

// Row length / (n - 1); [0.0] for one vertex.
std::vector<double> degree_centrality(const Adjacency& a);

}  // namespace vf::graph

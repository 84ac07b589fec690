/*
 * Scores the vertices of a stored graph by passing its located adjacency to the algorithms of the
 * graph namespace. Each function locates the graph for itself and shares no state with the others.
 */
#include "graph/graph_centrality.h"

#include "graph/centrality.h"
#include "graph/graph_store.h"
#include "graph/iteration_limit.h"

namespace vf::GraphUtil {

std::vector<double> pagerank(const TopologyStore& s, GraphClusters g, double tolerance, double damping,
                             std::uint64_t max_iterations, double convergence) {
    // Checked first, so a refused limit costs no read of the graph.
    graph::check_iterations(max_iterations, "max_iterations");
    return graph::pagerank(read_located(s, g, tolerance).adjacency, damping, max_iterations, convergence);
}

std::vector<double> betweenness_centrality(const TopologyStore& s, GraphClusters g, double tolerance,
                                           bool normalized) {
    return graph::betweenness(read_located(s, g, tolerance).adjacency, normalized);
}

std::vector<double> closeness_centrality(const TopologyStore& s, GraphClusters g, double tolerance) {
    // Held in a variable because two of its members are passed on: the adjacency and where each
    // vertex's search starts.
    const LocatedGraph located = read_located(s, g, tolerance);
    return graph::closeness(located.adjacency, located.sources);
}

std::vector<double> degree_centrality(const TopologyStore& s, GraphClusters g, double tolerance) {
    return graph::degree_centrality(read_located(s, g, tolerance).adjacency);
}

}  // namespace vf::GraphUtil

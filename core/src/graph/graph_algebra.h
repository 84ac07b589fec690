// Union, intersection and differences of two graphs. Vertices and edges are
// compared by position within the tolerance (edges in either direction),
// never by identity, and each list is matched on its own: a result may hold an
// edge whose ends are not among its vertices. Results are made of the inputs'
// own vertex and edge records in two new clusters.
#pragma once

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// graph1's lists, each followed by the items of graph2's that match none of
// graph1's.
GraphClusters graph_union(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance);
// graph1's items that match some item of graph2.
GraphClusters intersection(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance);
// graph1's items that match no item of graph2.
GraphClusters difference(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance);
// The union of the two differences; the differences' clusters stay in the
// store, referenced by nothing.
GraphClusters symmetric_difference(TopologyStore& s, GraphClusters graph1, GraphClusters graph2, double tolerance);

}  // namespace vf::GraphUtil

// The Graph class: a graph held as two clusters in the store, built from
// vertices and edges or an adjacency matrix, edited into new graphs, and asked
// for degrees, connectivity, distances and paths, centralities, communities,
// partitions, and the quotient and line graphs, the dual graph of an entity,
// graph algebra and layouts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binding/graph_object.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "graph/derived_graphs.h"
#include "graph/graph_centrality.h"
#include "graph/graph_communities.h"
#include "graph/graph_connectivity.h"
#include "graph/graph_degree.h"
#include "graph/graph_distance.h"
#include "graph/graph_edit.h"
#include "graph/graph_store.h"
#include "graph/graph_algebra.h"
#include "graph/graph_from_topology.h"
#include "graph/graph_reshape.h"

namespace vf::py {
namespace {

// Both counts are read under one with_store call, so they describe the same state of the store. A
// graph with four vertices and three edges prints as Graph(vertices=4, edges=3).
std::string repr(GraphClusters g) {
    return with_store([&](TopologyStore& s) {
        return "Graph(vertices=" + std::to_string(GraphUtil::order(s, g)) +
               ", edges=" + std::to_string(GraphUtil::size(s, g)) + ")";
    });
}

// The dual graph of any entity; the two flags after `direct` are accepted and
// have no effect.
GraphClusters by_topology(AnyEntity topology, bool direct, bool, bool, double tolerance) {
    // The argument may be an object of several classes, so its handle is looked up at run time.
    // The result is empty when the object is not a supported entity, and this is settled before
    // the store is entered.
    const std::optional<AnyHandle> h = entity_handle(topology.obj);
    // The next statement dereferences `h`, so this relies on value_error leaving the function by
    // an exception rather than returning.
    if (!h) value_error("Unsupported topology type for Graph.ByTopology");
    // Only `direct` and `tolerance` go on to the kernel. The handle can be captured by reference
    // because the lambda is used up within this statement.
    return with_store([&](TopologyStore& s) { return GraphUtil::by_topology(s, *h, direct, tolerance); });
}

// This needs a body of its own, not a plain kernel binding, because the iteration count arrives as
// an optional Count and the kernel takes an optional 64-bit integer.
GraphClusters reshape(GraphClusters g, std::string shape, std::optional<double> k, std::optional<Count> iterations,
                      std::optional<VertexHandle> root_vertex, double tolerance) {
    // None stays empty instead of turning into 0, so the kernel can tell a count that was left out
    // from a count of zero.
    std::optional<std::uint64_t> count;
    if (iterations) count = iterations->value;
    // `k` and `root_vertex` are passed on still optional, and the shape name goes through as text,
    // so choosing a layout and filling in what was left out happen in GraphUtil::reshape.
    return with_store(
        [&](TopologyStore& s) { return GraphUtil::reshape(s, g, shape, k, count, root_vertex, tolerance); });
}

// Bodies of the methods whose arguments take a step between the binding's
// kinds and the kernel's: counts, labellings and the method name's default.
namespace analytics {

// `tolerance`, `damping` and `convergence` are all doubles, so a swapped pair would still compile.
// Tolerance comes first here, in the kernel call and in the signature text, and it is a separate
// setting from convergence: the defaults are 0.001 and 0.0001.
std::vector<double> pagerank(GraphClusters g, double tolerance, double damping, Count max_iterations,
                             double convergence) {
    return with_store([&](TopologyStore& s) {
        // Only the iteration limit needs a step here: `.value` takes the plain integer out of
        // Count.
        return GraphUtil::pagerank(s, g, tolerance, damping, max_iterations.value, convergence);
    });
}

// The result is one flat list of 32-bit labels, while modularity and quotient read a partition as
// Count values and widen them to 64 bits through labels().
std::vector<std::uint32_t> louvain(GraphClusters g, double tolerance, double resolution, Count max_iterations) {
    return with_store(
        [&](TopologyStore& s) { return GraphUtil::louvain(s, g, tolerance, resolution, max_iterations.value); });
}

// Unwraps a partition for modularity and quotient. Order and length are kept and the labels are
// not renumbered, so entry i of the result still belongs to entry i of the input: {2, 0, 2} stays
// {2, 0, 2}. An empty partition gives an empty list.
std::vector<std::uint64_t> labels(const std::vector<Count>& partition) {
    std::vector<std::uint64_t> out;
    // The final size is known, so one allocation serves the whole loop.
    out.reserve(partition.size());
    for (Count c : partition) out.push_back(c.value);
    return out;
}

double modularity(GraphClusters g, std::vector<Count> partition, double tolerance) {
    // The labels are copied before with_store is called, so the store is not held during the
    // conversion. `p` has to outlive the lambda that refers to it, which it does as a local of
    // this function.
    const std::vector<std::uint64_t> p = labels(partition);
    return with_store([&](TopologyStore& s) { return GraphUtil::modularity(s, g, p, tolerance); });
}

// Returns a flat list of labels, where community_partition returns the vertices themselves in
// groups.
std::vector<std::uint32_t> partition(GraphClusters g, std::string method, std::optional<Count> num_partitions,
                                     double tolerance) {
    // As in reshape, a missing number stays empty, so the kernel sees the difference between no
    // wish and a stated number of parts.
    std::optional<std::uint64_t> parts;
    if (num_partitions) parts = num_partitions->value;
    // The method name goes on as given. Its default, "community", comes from the signature text
    // and not from this function.
    return with_store([&](TopologyStore& s) { return GraphUtil::partition(s, g, method, parts, tolerance); });
}

// Each inner list is one group of vertex handles, so the caller need not match labels to vertices.
std::vector<std::vector<VertexHandle>> community_partition(GraphClusters g, std::optional<std::string> method,
                                                           double tolerance) {
    return with_store([&](TopologyStore& s) {
        // Only None becomes "louvain". An empty string counts as given and is passed on unchanged.
        // The default is filled in here because the signature text declares method=None, unlike
        // Partition, which names its default there.
        return GraphUtil::community_partition(s, g, method.value_or("louvain"), tolerance);
    });
}

// Takes the same kind of partition as modularity and yields a graph of its own, held as a new pair
// of clusters.
GraphClusters quotient(GraphClusters g, std::vector<Count> partition, double tolerance) {
    // As in modularity, the conversion is finished before the store is entered.
    const std::vector<std::uint64_t> p = labels(partition);
    return with_store([&](TopologyStore& s) { return GraphUtil::quotient(s, g, p, tolerance); });
}

}  // namespace analytics

}  // namespace

// Describes the Python class as a table. Entries with kernel<&...> bind a GraphUtil function
// directly; the ones that name a function from this file go through a body above because an
// argument needs converting or checking first. Constructors and the algebra of two graphs are
// static methods, and the rest take $self. A default is changed in the signature text. Most
// tolerances default to 0.001, but ByTopology uses 0.0001, so the two are not interchangeable.
const ClassSpec& graph_class() {
    using namespace GraphUtil;
    // A function-local static is built on the first call, and the language guarantees that this
    // happens once even when threads race. `basicsize` is that of GraphObject, because each
    // instance carries its graph and not just the Python object header.
    static const ClassSpec spec{
        .name = "Graph",
        .doc = "Python wrapper for Graph utility class",
        .basicsize = sizeof(GraphObject),
        .repr = repr_slot<repr>,
        .methods =
            {
                // The value and its construction.
                static_method<kernel<&by_vertices_edges>>("ByVerticesEdges(vertices, edges)",
                                                          "Create a graph from vertices and edges"),
                static_method<kernel<&by_adjacency_matrix>>("ByAdjacencyMatrix(matrix, vertices=None)",
                                                            "Create a graph from an adjacency matrix"),
                method<kernel<&GraphUtil::vertices>>("Vertices($self)", "Get vertices"),
                method<kernel<&GraphUtil::edges>>("Edges($self)", "Get edges"),
                method<kernel<&order>>("Order($self)", "Get order (number of vertices)"),
                method<kernel<&GraphUtil::size>>("Size($self)", "Get size (number of edges)"),
                method<kernel<&topology>>("Topology($self)", "Convert to topology (cluster)"),
                // Editing and membership.
                method<kernel<&add_vertex>>("AddVertex($self, vertex)", "Add a vertex to the graph"),
                method<kernel<&add_edge>>("AddEdge($self, edge)", "Add an edge to the graph"),
                method<kernel<&remove_vertex>>("RemoveVertex($self, vertex, tolerance=0.001)", "Remove a vertex"),
                method<kernel<&remove_edge>>("RemoveEdge($self, edge, tolerance=0.001)", "Remove an edge"),
                method<kernel<&contains_vertex>>("ContainsVertex($self, vertex, tolerance=0.001)",
                                                 "Check if graph contains a vertex"),
                method<kernel<&contains_edge>>("ContainsEdge($self, edge, tolerance=0.001)",
                                               "Check if graph contains an edge"),
                method<kernel<&nearest_vertex>>("NearestVertex($self, target)", "Find nearest vertex"),
                // Degrees and adjacency.
                method<kernel<&vertex_degree>>("VertexDegree($self, vertex, tolerance=0.001)", "Get vertex degree"),
                method<kernel<&degree_sequence>>("DegreeSequence($self, tolerance=0.001)", "Get degree sequence"),
                method<kernel<&maximum_delta>>("MaximumDelta($self, tolerance=0.001)", "Get maximum degree"),
                method<kernel<&minimum_delta>>("MinimumDelta($self, tolerance=0.001)", "Get minimum degree"),
                method<kernel<&isolated_vertices>>("IsolatedVertices($self, tolerance=0.001)",
                                                   "Get isolated vertices"),
                method<kernel<&adjacent_vertices>>("AdjacentVertices($self, vertex, tolerance=0.001)",
                                                   "Get adjacent vertices"),
                method<kernel<&adjacency_list>>("AdjacencyList($self, tolerance=0.001)", "Get adjacency list"),
                method<kernel<&adjacency_matrix>>("AdjacencyMatrix($self, tolerance=0.001)", "Get adjacency matrix"),
                method<kernel<&density>>("Density($self)", "Get graph density"),
                method<kernel<&is_complete>>("IsComplete($self)", "Check if complete"),
                // Connectivity.
                method<kernel<&GraphUtil::is_bipartite>>("IsBipartite($self, tolerance=0.001)", "Check if bipartite"),
                method<kernel<&is_connected>>("IsConnected($self, tolerance=0.001)",
                                              "Check if the graph is connected"),
                method<kernel<&GraphUtil::connected_components>>("ConnectedComponents($self, tolerance=0.001)",
                                                                 "Get connected components"),
                method<kernel<&GraphUtil::cut_vertices>>("CutVertices($self, tolerance=0.001)",
                                                         "Find cut vertices (articulation points)"),
                method<kernel<&GraphUtil::bridges>>(
                    "Bridges($self, tolerance=0.001)", "Find bridge edges (edges whose removal disconnects the graph)"),
                // Distances and paths.
                method<kernel<&GraphUtil::depth_map>>("DepthMap($self, source, tolerance=0.001)",
                                                      "Get depth map from source"),
                method<kernel<&distance>>("Distance($self, v1, v2, tolerance=0.001)",
                                          "Get distance between two vertices"),
                method<kernel<&diameter>>("Diameter($self, tolerance=0.001)", "Get graph diameter"),
                method<kernel<&eccentricity>>("Eccentricity($self, tolerance=0.001)",
                                              "Get the eccentricity of each vertex"),
                method<kernel<&radius>>("Radius($self, tolerance=0.001)", "Get the radius of the graph"),
                method<kernel<&center>>("Center($self, tolerance=0.001)", "Get the center vertices"),
                method<kernel<&periphery>>("Periphery($self, tolerance=0.001)", "Get the periphery vertices"),
                method<kernel<&path>>("Path($self, start, end, tolerance=0.001)", "Find shortest path as wire"),
                // From topology.
                static_method<by_topology>(
                    "ByTopology(topology, direct=True, via_shared_topologies=False, to_exterior_topologies=False, "
                    "tolerance=0.0001)",
                    "Create a graph from a topology (dual graph)\n"
                    "For CellComplex: Creates a vertex for each Cell, edges between Cells that share a Face\n"
                    "For Cell: Creates a single vertex at the Cell's centroid\n"
                    "For Shell: Creates a vertex for each Face, edges between Faces that share an Edge\n"
                    "For Face: Creates a single vertex at the Face's centroid\n"
                    "For Wire: Creates a vertex for each Edge, edges between Edges that share a Vertex\n"
                    "For Edge: Creates a single vertex at the Edge's midpoint\n"
                    "For Vertex: Uses the vertex directly"),
                // Algebra.
                static_method<kernel<&graph_union>>("Union(graph1, graph2, tolerance=0.001)", "Union of two graphs"),
                static_method<kernel<&intersection>>("Intersect(graph1, graph2, tolerance=0.001)",
                                                     "Intersection of two graphs"),
                static_method<kernel<&difference>>("Difference(graph1, graph2, tolerance=0.001)",
                                                   "Difference of two graphs (graph1 - graph2)"),
                static_method<kernel<&symmetric_difference>>("SymmetricDifference(graph1, graph2, tolerance=0.001)",
                                                             "Symmetric difference of two graphs (XOR)"),
                // Layouts.
                method<reshape>(
                    "Reshape($self, shape=\"spring 2d\", k=None, iterations=None, root_vertex=None, tolerance=0.001)",
                    "Reshape graph using force-directed or other layout algorithms"),
                // Centralities.
                method<&analytics::pagerank>(
                    "PageRank($self, tolerance=0.001, damping=0.85, max_iterations=100, convergence=0.0001)",
                    "Calculate PageRank for all vertices"),
                method<kernel<&betweenness_centrality>>("BetweennessCentrality($self, tolerance=0.001, normalized=True)",
                                                        "Calculate betweenness centrality for all vertices"),
                method<kernel<&closeness_centrality>>("ClosenessCentrality($self, tolerance=0.001)",
                                                      "Get the closeness centrality of all vertices"),
                method<kernel<&degree_centrality>>("DegreeCentrality($self, tolerance=0.001)",
                                                   "Get the degree centrality of all vertices"),
                // Communities and partitions.
                method<&analytics::louvain>("Louvain($self, tolerance=0.001, resolution=1.0, max_iterations=100)",
                                            "Louvain community detection algorithm"),
                method<&analytics::modularity>("Modularity($self, partition, tolerance=0.001)",
                                               "Get modularity score for a partition"),
                method<&analytics::partition>(
                    "Partition($self, method=\"community\", num_partitions=None, tolerance=0.001)",
                    "Partition the graph into communities"),
                method<&analytics::community_partition>(
                    "CommunityPartition($self, method=None, tolerance=0.001)",
                    "Partition the graph into communities and return as groups of vertices\n"
                    "This matches vornalithpy's Graph.CommunityPartition() API"),
                // Derived graphs.
                method<&analytics::quotient>(
                    "Quotient($self, partition, tolerance=0.001)",
                    "Create a quotient graph by contracting vertices in the same partition"),
                method<kernel<&line_graph>>("LineGraph($self, tolerance=0.001)",
                                            "Create a line graph (edge-to-vertex dual)"),
            },
    };
    // The reference stays valid until the program ends, since the table is static; later calls
    // return the same object.
    return spec;
}

}  // namespace vf::py

/*
 * Splits a stored graph into communities, or rates a given split, by locating the graph and
 * running a partition algorithm on its adjacency. Both partition functions choose the algorithm by
 * name through one shared helper that returns a label per vertex; one hands the labels back, the
 * other turns them into groups of vertex handles.
 */
#include "graph/graph_communities.h"

#include <algorithm>

#include "graph/graph_store.h"
#include "graph/iteration_limit.h"
#include "graph/louvain.h"
#include "graph/partition.h"

namespace vf::GraphUtil {

std::vector<std::uint32_t> louvain(const TopologyStore& s, GraphClusters g, double tolerance, double resolution,
                                   std::uint64_t max_iterations) {
    // Refuses a limit that is too large before the graph is read.
    graph::check_iterations(max_iterations, "max_iterations");
    return graph::louvain(read_located(s, g, tolerance).adjacency, resolution, max_iterations);
}

double modularity(const TopologyStore& s, GraphClusters g, const std::vector<std::uint64_t>& partition,
                  double tolerance) {
    return graph::modularity(read_located(s, g, tolerance).adjacency, partition);
}

namespace {

enum class Method { LabelPropagation, Spectral, EdgeBetweenness };

// Lower-cased byte by byte: no character outside ASCII lower-cases to a
// letter of the method names, so this compares as Unicode lower-casing does.
Method method_named(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "fiedler" || lower == "spectral") return Method::Spectral;
    if (lower == "betweenness" || lower == "girvan-newman") return Method::EdgeBetweenness;
    // An unknown name is not an error: a misspelt "spectal" runs label propagation.
    return Method::LabelPropagation;
}

std::vector<std::uint32_t> labels(const graph::Adjacency& a, const std::string& method,
                                  std::optional<std::uint64_t> num_partitions) {
    // An empty graph gives no labels whatever the method, which community_partition relies on.
    if (a.vertex_count() == 0) return {};
    switch (method_named(method)) {
        // Two parts when no number is given; label propagation ignores the number altogether.
        case Method::Spectral: return graph::spectral_partition(a, num_partitions.value_or(2));
        case Method::EdgeBetweenness: return graph::edge_betweenness_partition(a, num_partitions.value_or(2));
        case Method::LabelPropagation: break;
    }
    return graph::label_propagation(a);
}

}  // namespace

std::vector<std::uint32_t> partition(const TopologyStore& s, GraphClusters g, const std::string& method,
                                     std::optional<std::uint64_t> num_partitions, double tolerance) {
    return labels(read_located(s, g, tolerance).adjacency, method, num_partitions);
}

std::vector<std::vector<VertexHandle>> community_partition(const TopologyStore& s, GraphClusters g,
                                                           const std::string& method, double tolerance) {
    const LocatedGraph located = read_located(s, g, tolerance);
    const std::vector<std::uint32_t> label = labels(located.adjacency, method, std::nullopt);
    // max_element on an empty list would return end(), which must not be dereferenced below.
    if (label.empty()) return {};
    // Adding a size_t widens the sum, so the largest 32-bit label cannot wrap to 0 groups.
    std::vector<std::vector<VertexHandle>> groups(*std::max_element(label.begin(), label.end()) + std::size_t{1});
    for (std::size_t i = 0; i < label.size(); ++i) groups[label[i]].push_back(located.snapshot.vertices[i]);
    // Labels may have gaps: 0, 2, 2 makes three groups, the middle one empty, and two are
    // returned. A group's place is therefore not always its label.
    std::erase_if(groups, [](const std::vector<VertexHandle>& group) { return group.empty(); });
    return groups;
}

}  // namespace vf::GraphUtil

// The Cluster class: clusters from vertices, edges, faces or cells, what their
// members contain, their measures and dictionaries.
#include <cstdint>
#include <string>
#include <vector>

#include "binding/dictionary_family.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "cluster/dbscan.h"
#include "cluster/hdbscan.h"
#include "cluster/kmeans.h"
#include "topology/cluster.h"
#include "topology/vertex.h"

namespace vf::py {
namespace {

std::string repr(ClusterHandle self) {
    return "Cluster(size=" + std::to_string(kernel<&Cluster::size>(self)) + ")";
}

// The clustering methods copy the positions under the outer lock and compute
// on the copies after releasing it.
std::vector<Point3> positions(const std::vector<VertexHandle>& vertices) {
    return with_store([&](TopologyStore& s) { return Vertex::points(s, vertices); });
}

std::vector<std::uint32_t> kmeans(std::vector<VertexHandle> vertices, Count k, Count max_iterations,
                                  double tolerance) {
    if (vertices.empty() || k.value == 0) return {};
    return Cluster::kmeans(positions(vertices), k.value, max_iterations.value, tolerance);
}

std::vector<std::int32_t> dbscan(std::vector<VertexHandle> vertices, double eps, Count min_samples) {
    return Cluster::dbscan(positions(vertices), eps, min_samples.value);
}

std::vector<std::int32_t> hdbscan(std::vector<VertexHandle> vertices, Count min_cluster_size, Count min_samples) {
    return Cluster::hdbscan::labels(positions(vertices), min_cluster_size.value, min_samples.value);
}

}  // namespace

const ClassSpec& cluster_class() {
    static const ClassSpec spec{
        .name = "Cluster",
        .doc = "Python wrapper for Cluster",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods =
            {
                static_method<kernel<&Cluster::by_vertices>>("ByVertices(vertices)", "Create a cluster from vertices"),
                static_method<kernel<&Cluster::by_edges>>("ByEdges(edges)", "Create a cluster from edges"),
                static_method<kernel<&Cluster::by_faces>>("ByFaces(faces)", "Create a cluster from faces"),
                static_method<kernel<&Cluster::by_cells>>("ByCells(cells)", "Create a cluster from cells"),
                method<kernel<&Cluster::vertices>>("Vertices($self)", "Get all vertices in the cluster"),
                method<kernel<&Cluster::edges>>("Edges($self)", "Get all edges in the cluster"),
                method<kernel<&Cluster::faces>>("Faces($self)", "Get all faces in the cluster"),
                method<kernel<&Cluster::cells>>("Cells($self)", "Get all cells in the cluster"),
                method<kernel<&Cluster::size>>("Size($self)", "Get the number of members"),
                method<kernel<&Cluster::is_empty>>("IsEmpty($self)", "Check if empty"),
                method<kernel<&Cluster::center_of_mass>>("CenterOfMass($self)", "Get the center of mass"),
                method<kernel<&Cluster::bounding_box>>("BoundingBox($self)", "Get the bounding box"),
                method<kernel<&Cluster::highest_dimension>>("HighestDimension($self)", "Get the highest dimension"),
                dictionary_family<TopologyKind::Cluster>(),
                static_method<&kmeans>("KMeans(vertices, k, max_iterations=100, tolerance=0.0001)",
                                       "K-Means clustering on vertex positions\n"
                                       "Returns cluster labels for each vertex (0 to k-1)"),
                static_method<&dbscan>("DBSCAN(vertices, eps, min_samples=5)",
                                       "DBSCAN clustering on vertex positions\n"
                                       "Returns cluster labels for each vertex (-1 for noise, 0+ for clusters)"),
                static_method<&hdbscan>("HDBSCAN(vertices, min_cluster_size=5, min_samples=5)",
                                        "HDBSCAN clustering on vertex positions\n"
                                        "Returns cluster labels for each vertex (-1 for noise, 0+ for clusters)"),
            },
    };
    return spec;
}

}  // namespace vf::py

// The Cluster class: clusters from vertices, edges, faces or cells, what their
// members contain, their measures and dictionaries.
#include <string>

#include "binding/dictionary_family.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/cluster.h"

namespace vf::py {
namespace {

std::string repr(ClusterHandle self) {
    return "Cluster(size=" + std::to_string(kernel<&Cluster::size>(self)) + ")";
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
            },
    };
    return spec;
}

}  // namespace vf::py

// The Edge class: construction, access and navigation.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/edge.h"
#include "topology/vertex.h"

namespace vf::py {
namespace {

// `tolerance` and `silent` are converted and otherwise unused: edges are shared by
// vertex record, never by position.
EdgeHandle by_start_vertex_end_vertex(VertexHandle start, VertexHandle end, double, bool) {
    return with_store([&](TopologyStore& s) { return s.add_edge(start, end); });
}

EdgeHandle by_coordinates(double x1, double y1, double z1, double x2, double y2, double z2) {
    return kernel<&Edge::by_points>(Point3{x1, y1, z1}, Point3{x2, y2, z2});
}

// A short direction is completed with x = y = 0 and z = 1: [] points up.
EdgeHandle by_origin_direction_length(VertexHandle origin, std::vector<double> direction, double length) {
    const Point3 d = padded_point(direction, Point3{0.0, 0.0, 1.0});
    return with_store([&](TopologyStore& s) {
        return Edge::by_origin_direction_length(s, Vertex::point(s, origin), d, length);
    });
}

std::string repr(EdgeHandle self) {
    return "Edge(length=" + fixed4(kernel<&Edge::length>(self)) + ")";
}

}  // namespace

const ClassSpec& edge_class() {
    static const ClassSpec spec{
        "Edge",
        "Python wrapper for Edge",
        sizeof(EntityObject),
        nullptr,
        repr_slot<repr>,
        nullptr,
        {
            static_method<by_start_vertex_end_vertex>(
                "ByStartVertexEndVertex(start, end, tolerance=0.0001, silent=False)",
                "Create an edge from start and end vertices"),
            static_method<by_coordinates>("ByCoordinates(x1, y1, z1, x2, y2, z2)", "Create an edge from coordinates"),
            static_method<by_origin_direction_length>("ByOriginDirectionLength(origin, direction, length)",
                                                      "Create an edge by origin, direction, and length"),
            static_method<kernel<&Edge::by_face_normal>>("ByFaceNormal(face, length)",
                                                         "Create an edge along the normal of a face"),
            method<kernel<&Edge::start_vertex>>("StartVertex($self)", "Get the start vertex"),
            method<kernel<&Edge::end_vertex>>("EndVertex($self)", "Get the end vertex"),
            method<kernel<&Edge::vertices>>("Vertices($self)", "Get both vertices"),
            method<kernel<&Edge::wires>>("Wires($self)", "Get all wires containing this edge"),
            method<kernel<&Edge::faces>>("Faces($self)", "Get all faces containing this edge"),
            method<kernel<&Edge::adjacent_edges>>("AdjacentEdges($self)", "Get adjacent edges (sharing a vertex)"),
            static_method<kernel<&Edge::shared_vertices>>("SharedVertices(edge1, edge2)",
                                                          "Get shared vertices between two edges"),
            method<kernel<&Edge::is_manifold>>("IsManifold($self)", "Check if the edge is manifold"),
            dictionary_family<TopologyKind::Edge>(),
        },
    };
    return spec;
}

}  // namespace vf::py

// The Edge class: construction, access and navigation.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/vertex.h"

namespace vf::py {
namespace {

// `tolerance` and `silent` are converted and otherwise unused: edges are shared by
// vertex record, never by position.
EdgeHandle by_start_vertex_end_vertex(VertexHandle start, VertexHandle end, double, bool) {
    return with_store([&](TopologyStore& s) { return s.add_edge(start, end); });
}

EdgeHandle by_coordinates(double x1, double y1, double z1, double x2, double y2, double z2) {
    return with_store([&](TopologyStore& s) {
        VertexHandle a = s.add_vertex(x1, y1, z1);
        VertexHandle b = s.add_vertex(x2, y2, z2);
        return s.add_edge(a, b);
    });
}

// A short direction is completed with x = y = 0 and z = 1: [] points up.
EdgeHandle by_origin_direction_length(VertexHandle origin, std::vector<double> direction, double length) {
    const Point3 d = padded_point(direction, Point3{0.0, 0.0, 1.0});
    return with_store([&](TopologyStore& s) {
        return Edge::by_origin_direction_length(s, Vertex::point(s, origin), d, length);
    });
}

// None, and nothing made, for a face without a normal.
std::optional<EdgeHandle> by_face_normal(FaceHandle face, double length) {
    return with_store([&](TopologyStore& s) -> std::optional<EdgeHandle> {
        const Point3 centre = Face::center_of_mass(s, face);
        const std::optional<Point3> n = Face::normal(s, face);
        if (!n) return std::nullopt;
        return Edge::by_origin_direction_length(s, centre, *n, length);
    });
}

bool is_manifold(EdgeHandle self) {
    return with_store([&](TopologyStore& s) { return Edge::faces(s, self).size() == 2; });
}

std::string repr(EdgeHandle self) {
    return "Edge(length=" + fixed4(kernel<&Edge::length>(self)) + ")";
}

}  // namespace

const ClassSpec& edge_class() {
    static const ClassSpec spec{
        .name = "Edge",
        .doc = "Python wrapper for Edge",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods = {
            static_method<by_start_vertex_end_vertex>(
                "ByStartVertexEndVertex(start, end, tolerance=0.0001, silent=False)",
                "Create an edge from start and end vertices"),
            static_method<by_coordinates>("ByCoordinates(x1, y1, z1, x2, y2, z2)", "Create an edge from coordinates"),
            static_method<by_origin_direction_length>("ByOriginDirectionLength(origin, direction, length)",
                                                      "Create an edge by origin, direction, and length"),
            static_method<by_face_normal>("ByFaceNormal(face, length)", "Create an edge along the normal of a face"),
            method<kernel<&Edge::start_vertex>>("StartVertex($self)", "Get the start vertex"),
            method<kernel<&Edge::end_vertex>>("EndVertex($self)", "Get the end vertex"),
            method<kernel<&Edge::vertices>>("Vertices($self)", "Get both vertices"),
            method<kernel<&Edge::wires>>("Wires($self)", "Get all wires containing this edge"),
            method<kernel<&Edge::faces>>("Faces($self)", "Get all faces containing this edge"),
            method<kernel<&Edge::adjacent_edges>>("AdjacentEdges($self)", "Get adjacent edges (sharing a vertex)"),
            static_method<kernel<&Edge::shared_vertices>>("SharedVertices(edge1, edge2)",
                                                          "Get shared vertices between two edges"),
            method<is_manifold>("IsManifold($self)", "Check if the edge is manifold"),
            dictionary_family<TopologyKind::Edge>(),
        },
    };
    return spec;
}

}  // namespace vf::py

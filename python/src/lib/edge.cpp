// The Edge class: construction, navigation, measures, edits and the XY-plane tools.
#include <tuple>

#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/edge.h"
#include "topology/edge_2d.h"
#include "topology/edge_edits.h"
#include "topology/face_edits.h"
#include "topology/vertex.h"

namespace vf::py {
namespace {

// `tolerance` and `silent` are converted and otherwise unused: edges are shared by
// vertex record, never by position.
EdgeHandle by_start_vertex_end_vertex(VertexHandle start, VertexHandle end, double, bool) {
    // Only the two vertex handles count. Two vertices made separately at the same coordinates stay
    // separate ends, whatever tolerance is given. The two unnamed parameters have to stay, since
    // the signature text lists them and the binder passes them.
    return with_store([&](TopologyStore& s) { return s.add_edge(start, end); });
}

EdgeHandle by_coordinates(double x1, double y1, double z1, double x2, double y2, double z2) {
    // The six numbers are taken as two points in reading order: ByCoordinates(0, 0, 0, 3, 4, 0)
    // joins (0, 0, 0) and (3, 4, 0), which are 5 apart. Swapping the points would swap the start
    // and the end.
    return kernel<&Edge::by_points>(Point3{x1, y1, z1}, Point3{x2, y2, z2});
}

// A short direction is completed with x = y = 0 and z = 1: [] points up.
EdgeHandle by_origin_direction_length(VertexHandle origin, std::vector<double> direction, double length) {
    // Completion goes by position: [1] and [1, 0] both become (1, 0, 1), which rises at 45
    // degrees. A direction in the XY plane needs its third number, as in [1, 0, 0]. The vector is
    // not normalized here.
    const Point3 d = padded_point(direction, Point3{0.0, 0.0, 1.0});
    return with_store([&](TopologyStore& s) {
        // The origin vertex serves to look up a position; its handle is not passed on, so the core
        // function works from coordinates and not from that vertex record. The lookup and the
        // construction share one store call, so the vertex cannot change between them.
        return Edge::by_origin_direction_length(s, Vertex::point(s, origin), d, length);
    });
}

double length(EdgeHandle self, Mantissa mantissa) {
    // Rounds just the number handed to Python. The repr and the edits go to the core for
    // themselves and do not see the rounded length.
    return round_mantissa(kernel<&Edge::length>(self), mantissa);
}

// The same operation as Midpoint, published under a second name.
Point3 center_of_mass(EdgeHandle self) { return kernel<&Edge::midpoint>(self); }

// A query at a point, Query(store, self, point): a short point is completed
// with zeros ([1, 2] is (1, 2, 0)).
template <auto Query>
auto at_point(EdgeHandle self, std::vector<double> point) {
    // One wrapper for ClosestParameter, ClosestPoint and DistanceToPoint. The query is a template
    // argument, so each gets its own function, and auto lets the result be a number or a point as
    // the query has it. Missing coordinates are 0 for z as well, because this is a position and
    // not a direction: [5] is (5, 0, 0) and [] is the origin.
    return kernel<Query>(self, padded_point(point, Point3{}));
}

std::tuple<double, double, double> equation_2d(EdgeHandle self) {
    // The core returns a struct with named fields, which is unpacked into a plain tuple for
    // Python.
    const Edge::LineEquation l = kernel<&Edge::equation_2d>(self);
    // The order a, b, c is part of the published result, for ax + by + c = 0: (0, 1, -2) would
    // describe the line y = 2. The coefficients are passed on unscaled, so code comparing two
    // lines should not expect equal triples without checking how the core scales them.
    return {l.a, l.b, l.c};
}

std::string repr(EdgeHandle self) {
    // Formats the full length and not the rounded one from Length, so the text does not depend on
    // a mantissa.
    return "Edge(length=" + fixed4(kernel<&Edge::length>(self)) + ")";
}

}  // namespace

// The reference points to a function static, so it stays valid after the call. create_classes
// builds the type from it and class_name later reads the name from the same object.
const ClassSpec& edge_class() {
    // A core function is bound through kernel wherever its parameters already suit Python. The
    // local wrappers exist where something must be adapted: loose coordinates, short lists,
    // rounding, ignored parameters or a struct result. ByFaceNormal binds Face::normal_edge, the
    // function behind NormalEdge of the Face class, so a change to it shows in both. Functions on
    // two edges are mostly static and called on the class, as in Edge.Angle(a, b), while
    // ExtendToEdge and TrimByEdge are called on the edge to be changed. That edge keeps its
    // record, because the edits make new ones.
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
            static_method<kernel<&Face::normal_edge>>("ByFaceNormal(face, length)",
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
            // Measures and parameters.
            method<length>("Length($self, mantissa=...)", "Get the length"),
            method<kernel<&Edge::quadrance>>("Quadrance($self)", "Get the quadrance (squared length) of the edge"),
            method<kernel<&Edge::direction>>("Direction($self)", "Get the direction (normalized)"),
            method<kernel<&Edge::normal>>("Normal($self)", "Get the normal to the edge (perpendicular in XY plane)"),
            method<kernel<&Edge::midpoint>>("Midpoint($self)", "Get the midpoint"),
            method<center_of_mass>("CenterOfMass($self)", "Get the center of mass"),
            method<kernel<&Edge::point_at>>("Evaluate($self, t)",
                                            "Evaluate a point along the edge at parameter t \u2208 [0, 1]"),
            method<at_point<&Edge::closest_parameter>>("ClosestParameter($self, point)",
                                      "Get the parameter of the closest point on the edge to a given point"),
            method<at_point<&Edge::closest_point>>("ClosestPoint($self, point)",
                                                   "Get the closest point on the edge to a given point"),
            method<at_point<&Edge::distance_to_point>>("DistanceToPoint($self, point)",
                                                       "Get the distance from a point to the edge"),
            method<kernel<&Edge::parameter_at_vertex>>("ParameterAtVertex($self, vertex)",
                                                       "Get parameter value at a vertex on the edge"),
            static_method<kernel<&Edge::angle>>("Angle(edge1, edge2)", "Get the angle between two edges in degrees"),
            static_method<kernel<&Edge::spread>>("Spread(edge1, edge2)",
                                                 "Get the spread (squared sine of angle) between two edges"),
            static_method<kernel<&Edge::is_parallel>>("IsParallel(edge1, edge2, tolerance=0.0001)",
                                                      "Check if two edges are parallel"),
            static_method<kernel<&Edge::is_collinear>>("IsCollinear(edge1, edge2, tolerance=0.0001)",
                                                       "Check if two edges are collinear"),
            static_method<kernel<&Edge::is_coplanar>>("IsCoplanar(edge1, edge2, tolerance=0.0001)",
                                                      "Check if two edges are coplanar"),
            // Edits: new records only.
            method<kernel<&Edge::reverse>>("Reverse($self)", "Reverse the edge direction"),
            method<kernel<&Edge::split_at>>("SplitAt($self, t)", "Split the edge at parameter t"),
            method<kernel<&Edge::bisect>>("Bisect($self, t)", "Bisect the edge at a given parameter"),
            method<kernel<&Edge::vertex_by_parameter>>("VertexByParameter($self, t)",
                                                       "Get vertex by parameter t in [0, 1]"),
            method<kernel<&Edge::vertex_by_distance>>("VertexByDistance($self, distance)",
                                                      "Get vertex by distance along the edge"),
            method<kernel<&Edge::trim>>("Trim($self, t1, t2)", "Trim the edge to a new parameter range"),
            method<kernel<&Edge::extend>>("Extend($self, distance, both_sides=False)", "Extend the edge by a distance"),
            method<kernel<&Edge::set_length>>("SetLength($self, new_length)", "Set the length of the edge"),
            method<kernel<&Edge::normalize>>("Normalize($self)", "Normalize the edge to unit length"),
            // In the XY plane.
            method<kernel<&Edge::offset_2d>>("ByOffset2D($self, offset)", "Create an offset edge in 2D (XY plane)"),
            static_method<kernel<&Edge::intersect_2d>>("Intersect2D(edge1, edge2, tolerance=0.0001)",
                                                       "Find intersection point of two edges in 2D"),
            method<equation_2d>("Equation2D($self)", "Get the 2D line equation coefficients (ax + by + c = 0)"),
            method<kernel<&Edge::extend_to_edge>>("ExtendToEdge($self, other, tolerance=0.0001)",
                                                  "Extend edge to intersect another edge"),
            method<kernel<&Edge::trim_by_edge>>("TrimByEdge($self, cutter, tolerance=0.0001)",
                                                "Trim edge by another edge (at intersection point)"),
            method<kernel<&Edge::align_2d>>("Align2D($self)", "Align the edge to 2D (project to XY plane)"),
            dictionary_family<TopologyKind::Edge>(),
        },
    };
    return spec;
}

}  // namespace vf::py

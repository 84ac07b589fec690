// The transforms of the Topology class: Translate, Rotate and Scale of any kind
// but a cluster, their typed variants (one per kind from vertex to cell), and
// TransformFace / TransformCell under the caller's matrix. Each call builds one
// matrix and hands it to TopologyTransform; the copy is all new records.
#include <cmath>
#include <optional>
#include <string>

#include "binding/store_access.h"
#include "geometry/matrix_build.h"
#include "lib/profiles.h"
#include "lib/topology_methods.h"
#include "topology/transform.h"

namespace vf::py {
namespace {

using K = TopologyKind;
using Origin = std::optional<VertexHandle>;
using Axis = std::optional<Xyz>;

// A missing axis is (0, 0, 1); a short one takes its missing components from it.
Point3 axis_of(const Axis& axis) {
    if (!axis) return {0, 0, 1};
    Point3 a = axis->p;
    if (axis->size < 3) a.z = 1.0;
    return a;
}

// The rotation matrix, or the method's refusal of an angle or axis that would
// not make one: a NaN or infinite angle, an axis of zero length or with a
// component that is not finite (the copy would be scaled or mirrored instead).
Matrix4 rotation(const std::string& method, Point3 origin, const Axis& axis, double angle) {
    if (!std::isfinite(angle)) value_error(method + " - Error: angle is not finite.");
    const Point3 a = axis_of(axis);
    std::optional<Matrix4> m = MatrixUtil::axis_rotation(origin, a, angle);
    if (m) return *m;
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z)) value_error(method + " - Error: axis has zero length.");
    value_error(method + " - Error: axis is not finite.");
}

// Every kind but a cluster is copied; the copy is of the source's kind.
constexpr KindSet kCopied = static_cast<KindSet>(kAllKinds & ~kind_bit(K::Cluster));
using Copied = KeptEntity<kCopied>;
using Copy = SameKind<kCopied>;

// The copy of `h` under build(origin point), the origin read first. Clusters
// are refused after the origin is read and before anything is appended.
template <class Build>
Copy copy_any(const char* method, AnyHandle h, const Origin& origin, Build build) {
    return with_store([&](TopologyStore& s) {
        const Point3 o = origin_point(s, origin);
        if (!(kCopied & kind_bit(h.kind)))
            value_error(std::string(method) + " - Error: unsupported type " + kind_name(h.kind) + ".");
        return Copy{TopologyTransform::transform(s, h, build(o))};
    });
}

Copy translate(Copied topology, double x, double y, double z) {
    return copy_any("Topology.Translate", any_to_handle(topology.obj), std::nullopt,
                    [&](Point3) { return MatrixUtil::translation(x, y, z); });
}

Copy rotate(Copied topology, Origin origin, Axis axis, double angle) {
    return copy_any("Topology.Rotate", any_to_handle(topology.obj), origin,
                    [&](Point3 o) { return rotation("Topology.Rotate", o, axis, angle); });
}

Copy scale(Copied topology, Origin origin, double x, double y, double z) {
    return copy_any("Topology.Scale", any_to_handle(topology.obj), origin,
                    [&](Point3 o) { return MatrixUtil::scaling_about(o, x, y, z); });
}

// ---- typed variants: the same matrices, one kind each ----

template <K Kind, class Build>
Handle<Kind> copy_typed(Handle<Kind> h, const Origin& origin, Build build) {
    return with_store([&](TopologyStore& s) {
        const Point3 o = origin_point(s, origin);
        return TopologyTransform::transform(s, h, build(o)).template as<Kind>();
    });
}

template <K Kind>
Handle<Kind> translate_kind(Handle<Kind> entity, double x, double y, double z) {
    return copy_typed(entity, std::nullopt, [&](Point3) { return MatrixUtil::translation(x, y, z); });
}

template <K Kind>
Handle<Kind> rotate_kind(Handle<Kind> entity, Origin origin, Axis axis, double angle) {
    return copy_typed(entity, origin, [&](Point3 o) {
        return rotation(std::string("Topology.Rotate") + kind_name(Kind), o, axis, angle);
    });
}

template <K Kind>
Handle<Kind> scale_kind(Handle<Kind> entity, Origin origin, double x, double y, double z) {
    return copy_typed(entity, origin, [&](Point3 o) { return MatrixUtil::scaling_about(o, x, y, z); });
}

// The shape is checked before the store is touched; any 4x4 matrix is applied.
template <K Kind>
Handle<Kind> transform_kind(Handle<Kind> entity, MatrixArg matrix) {
    const Matrix4& m = matrix.get();
    return copy_typed(entity, std::nullopt, [&](Point3) { return m; });
}

}  // namespace

std::vector<MethodDef> topology_transform_methods() {
    return {
        static_method<translate>("Translate(topology, x=0.0, y=0.0, z=0.0)",
                                 "Translate any topology by (x, y, z). Returns the same topology type."),
        static_method<rotate>("Rotate(topology, origin=None, axis=None, angle=0.0)",
                              "Rotate any topology around an axis through an origin by an angle (degrees)."),
        static_method<scale>("Scale(topology, origin=None, x=1.0, y=1.0, z=1.0)",
                             "Scale any topology about an origin by per-axis factors."),

        static_method<translate_kind<K::Vertex>>("TranslateVertex(vertex, x=0.0, y=0.0, z=0.0)", "Translate a vertex"),
        static_method<translate_kind<K::Edge>>("TranslateEdge(edge, x=0.0, y=0.0, z=0.0)", "Translate an edge"),
        static_method<translate_kind<K::Wire>>("TranslateWire(wire, x=0.0, y=0.0, z=0.0)", "Translate a wire"),
        static_method<translate_kind<K::Face>>("TranslateFace(face, x=0.0, y=0.0, z=0.0)", "Translate a face"),
        static_method<translate_kind<K::Shell>>("TranslateShell(shell, x=0.0, y=0.0, z=0.0)", "Translate a shell"),
        static_method<translate_kind<K::Cell>>("TranslateCell(cell, x=0.0, y=0.0, z=0.0)", "Translate a cell"),

        static_method<rotate_kind<K::Vertex>>("RotateVertex(vertex, origin=None, axis=None, angle=0.0)",
                                              "Rotate a vertex around an axis"),
        static_method<rotate_kind<K::Edge>>("RotateEdge(edge, origin=None, axis=None, angle=0.0)",
                                            "Rotate an edge around an axis"),
        static_method<rotate_kind<K::Wire>>("RotateWire(wire, origin=None, axis=None, angle=0.0)",
                                            "Rotate a wire around an axis"),
        static_method<rotate_kind<K::Face>>("RotateFace(face, origin=None, axis=None, angle=0.0)",
                                            "Rotate a face around an axis"),
        static_method<rotate_kind<K::Shell>>("RotateShell(shell, origin=None, axis=None, angle=0.0)",
                                             "Rotate a shell around an axis"),
        static_method<rotate_kind<K::Cell>>("RotateCell(cell, origin=None, axis=None, angle=0.0)",
                                            "Rotate a cell around an axis"),

        static_method<scale_kind<K::Vertex>>("ScaleVertex(vertex, origin=None, x=1.0, y=1.0, z=1.0)",
                                             "Scale a vertex from an origin"),
        static_method<scale_kind<K::Edge>>("ScaleEdge(edge, origin=None, x=1.0, y=1.0, z=1.0)",
                                           "Scale an edge from an origin"),
        static_method<scale_kind<K::Wire>>("ScaleWire(wire, origin=None, x=1.0, y=1.0, z=1.0)",
                                           "Scale a wire from an origin"),
        static_method<scale_kind<K::Face>>("ScaleFace(face, origin=None, x=1.0, y=1.0, z=1.0)",
                                           "Scale a face from an origin"),
        static_method<scale_kind<K::Shell>>("ScaleShell(shell, origin=None, x=1.0, y=1.0, z=1.0)",
                                            "Scale a shell from an origin"),
        static_method<scale_kind<K::Cell>>("ScaleCell(cell, origin=None, x=1.0, y=1.0, z=1.0)",
                                           "Scale a cell from an origin"),

        static_method<transform_kind<K::Face>>("TransformFace(face, matrix)", "Transform a face by a 4x4 matrix"),
        static_method<transform_kind<K::Cell>>("TransformCell(cell, matrix)", "Transform a cell by a 4x4 matrix"),
    };
}

}  // namespace vf::py

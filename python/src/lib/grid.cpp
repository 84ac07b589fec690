// The Grid class: grid lines and points over a face (the unit square when none
// is given), returned as clusters.
#include "binding/method.h"
#include "binding/store_access.h"
#include "shapes/grid.h"

namespace vf::py {
namespace {

using Range = std::optional<std::vector<double>>;

// Defaults for the two functions that work by distance: five values spread evenly about zero, from
// -0.5 to 0.5 in steps of 0.25.
const std::vector<double> kDistances{-0.5, -0.25, 0.0, 0.25, 0.5};
// Defaults for edges_by_parameters, running from 0 to 1 in quarters instead of being centred on
// zero.
const std::vector<double> kFractions{0.0, 0.25, 0.5, 0.75, 1.0};

// The given range, or the default one, read in place.
const std::vector<double>& range_or(const Range& range, const std::vector<double>& fallback) {
    // Both branches are existing vectors, so no copy is made and the result lives only as long as
    // the argument it came from. An empty list still counts as given and does not bring back the
    // default.
    return range ? *range : fallback;
}

// `clip` and `tolerance` are accepted and have no effect.
ClusterHandle edges_by_distances(std::optional<FaceHandle> face, std::optional<VertexHandle> u_origin,
                                 std::optional<VertexHandle> v_origin, const Range& u_range, const Range& v_range,
                                 bool, double) {
    // Each direction falls back on its own, so a caller may give `u_range` and leave `v_range` to
    // the default.
    return with_store([&](TopologyStore& s) {
        return GridUtil::edges_by_distances(s, face, u_origin, v_origin, range_or(u_range, kDistances),
                                            range_or(v_range, kDistances));
    });
}

ClusterHandle edges_by_parameters(std::optional<FaceHandle> face, const Range& u_range, const Range& v_range, bool) {
    // Parameters need no origin vertex, and the fallback is the fractions, not the distances.
    return with_store([&](TopologyStore& s) {
        return GridUtil::edges_by_parameters(s, face, range_or(u_range, kFractions), range_or(v_range, kFractions));
    });
}

ClusterHandle vertices_by_distances(std::optional<FaceHandle> face, std::optional<VertexHandle> origin,
                                    const Range& u_range, const Range& v_range, bool, double) {
    // One origin serves both directions here, where edges_by_distances takes one for each.
    return with_store([&](TopologyStore& s) {
        return GridUtil::vertices_by_distances(s, face, origin, range_or(u_range, kDistances),
                                               range_or(v_range, kDistances));
    });
}

}  // namespace

// Every method is static and instances add nothing to the plain Python object, hence the bare
// PyObject size.
const ClassSpec& grid_class() {
    static const ClassSpec spec{
        .name = "Grid",
        .doc = "Python wrapper for Grid utility class",
        .basicsize = sizeof(PyObject),
        .methods =
            {
                static_method<edges_by_distances>("EdgesByDistances(face=None, u_origin=None, v_origin=None, "
                                                  "u_range=None, v_range=None, clip=True, tolerance=0.001)",
                                                  "Generate grid edges by distances"),
                static_method<edges_by_parameters>("EdgesByParameters(face=None, u_range=None, v_range=None, clip=True)",
                                                   "Generate grid edges by parameters"),
                static_method<vertices_by_distances>("VerticesByDistances(face=None, origin=None, u_range=None, "
                                                     "v_range=None, clip=True, tolerance=0.001)",
                                                     "Generate grid vertices by distances"),
            },
    };
    return spec;
}

}  // namespace vf::py

// Grids laid over a face in a frame of its plane: straight lines across the
// face's extent, and points at given distances. Lines are not clipped to the
// face's outline; every line and point is made of new vertex records.
//
// Without a face the grid is laid over a new unit square face in the XY plane,
// made after the sizes are checked. The vertices one call makes are bounded by
// shape::kMaxCount; a larger grid is refused with a KernelError before any record
// is made.
#pragma once

#include <optional>
#include <vector>

#include "topology/store.h"

namespace vf::GridUtil {

struct FaceBasis {
    Point3 origin;  // the face's first vertex
    Point3 u;       // unit direction from the first vertex to the next one apart from it
    Point3 v;       // unit vector completing a right-handed frame (u, v, normal)
};

// The frame of the face's plane. The normal is the face's own (Face::normal);
// when it has none, that of the first vertices not on one line. With fewer than
// three vertices: the origin, +x and +y. A vector that cannot be normalised
// (all vertices on one line) is the zero vector.
FaceBasis compute_face_basis(const TopologyStore& s, FaceHandle f);

// One line per u fraction, then one per v fraction, across the bounding
// rectangle of the face's vertices in its frame (fraction 0 at the low side, 1 at
// the high side), gathered into a new cluster; no lines for a face of fewer than
// three vertices.
ClusterHandle edges_by_parameters(TopologyStore& s, std::optional<FaceHandle> face, const std::vector<double>& u,
                                  const std::vector<double>& v);

// One line per u distance from u_origin (default: the frame's origin), running
// from the first to the last v distance (-10 to 10 when there are none), then one
// per v distance from v_origin, from the first to the last u distance.
ClusterHandle edges_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                 std::optional<VertexHandle> u_origin, std::optional<VertexHandle> v_origin,
                                 const std::vector<double>& u, const std::vector<double>& v);

// The points origin + a u + b v (origin by default the frame's), a over the u
// distances and, within each, b over the v distances.
ClusterHandle vertices_by_distances(TopologyStore& s, std::optional<FaceHandle> face,
                                    std::optional<VertexHandle> origin, const std::vector<double>& u,
                                    const std::vector<double>& v);

}  // namespace vf::GridUtil

// Transformed copies of entities: every call appends new records (empty
// dictionaries, no caches) and leaves the source untouched.
#pragma once

#include "topology/store.h"
#include "utilities/matrix_util.h"

namespace vf::TopologyTransform {

VertexHandle transform_vertex(TopologyStore& s, VertexHandle v, const Matrix4& m);
// Two new vertices (also for an edge from a vertex to itself), then the edge.
EdgeHandle transform_edge(TopologyStore& s, EdgeHandle e, const Matrix4& m);
// New edges over shared mapped joints, then Wire::by_edges over them.
WireHandle transform_wire(TopologyStore& s, WireHandle w, const Matrix4& m);
FaceHandle transform_face(TopologyStore& s, FaceHandle f, const Matrix4& m);
// One vertex map for the whole shell, so neighbouring faces share new edges.
ShellHandle transform_shell(TopologyStore& s, ShellHandle sh, const Matrix4& m);
CellHandle transform_cell(TopologyStore& s, CellHandle c, const Matrix4& m);

}  // namespace vf::TopologyTransform

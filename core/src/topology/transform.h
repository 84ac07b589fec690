// Transformed copies of entities: every call appends new records (empty
// dictionaries, no caches) and leaves the source untouched. A face, shell or
// cell copy has the topology of its source (FaceCopy). Everything that could
// refuse (a stale handle, a wire too short to rebuild) is read before the
// first record is appended, so a refused transform appends nothing.
#pragma once

#include "geometry/matrix_util.h"
#include "topology/store.h"

namespace vf::TopologyTransform {

VertexHandle transform_vertex(TopologyStore& s, VertexHandle v, const Matrix4& m);
// Two new vertices (also for an edge from a vertex to itself), then the edge.
EdgeHandle transform_edge(TopologyStore& s, EdgeHandle e, const Matrix4& m);
// New edges over shared mapped joints, then Wire::by_edges over them.
WireHandle transform_wire(TopologyStore& s, WireHandle w, const Matrix4& m);
FaceHandle transform_face(TopologyStore& s, FaceHandle f, const Matrix4& m);
// Faces share new vertices and edges as the source faces did, and the shell
// keeps the source's closed flag (FaceCopy).
ShellHandle transform_shell(TopologyStore& s, ShellHandle sh, const Matrix4& m);
// The outer shell and the inner shells (cavities), each copied on its own.
CellHandle transform_cell(TopologyStore& s, CellHandle c, const Matrix4& m);
// Each cell copied on its own, then CellComplex::by_cells glues the copies.
CellComplexHandle transform_cell_complex(TopologyStore& s, CellComplexHandle cc, const Matrix4& m);

// The copy of an entity of any kind but a cluster (refused with a KernelError),
// tagged with the source's kind.
AnyHandle transform(TopologyStore& s, AnyHandle h, const Matrix4& m);

}  // namespace vf::TopologyTransform

#include "transform.h"

namespace vf::TopologyTransform {

VertexHandle transform_vertex(TopologyStore&, VertexHandle, const Matrix4&) { throw KernelError("not implemented"); }
EdgeHandle transform_edge(TopologyStore&, EdgeHandle, const Matrix4&) { throw KernelError("not implemented"); }
WireHandle transform_wire(TopologyStore&, WireHandle, const Matrix4&) { throw KernelError("not implemented"); }
FaceHandle transform_face(TopologyStore&, FaceHandle, const Matrix4&) { throw KernelError("not implemented"); }
ShellHandle transform_shell(TopologyStore&, ShellHandle, const Matrix4&) { throw KernelError("not implemented"); }
CellHandle transform_cell(TopologyStore&, CellHandle, const Matrix4&) { throw KernelError("not implemented"); }

}  // namespace vf::TopologyTransform

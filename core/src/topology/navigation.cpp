#include "navigation.h"

namespace vf::Navigate {

std::vector<VertexHandle> vertices(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<EdgeHandle> edges(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<WireHandle> wires(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<FaceHandle> faces(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<ShellHandle> shells(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<CellHandle> cells(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }
std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, AnyHandle) { throw KernelError("not implemented"); }

}  // namespace vf::Navigate

#include "cell_complex.h"

#include "cell.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc) {
    return read_record(s, cc, [](const CellComplexRecord& r) { return r.cells; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<FaceHandle>(cells(s, cc), [&](CellHandle c) { return Cell::faces(s, c); });
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<EdgeHandle>(cells(s, cc), [&](CellHandle c) { return Cell::edges(s, c); });
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<VertexHandle>(cells(s, cc), [&](CellHandle c) { return Cell::vertices(s, c); });
}

}  // namespace vf::CellComplex

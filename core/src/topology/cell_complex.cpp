#include "cell_complex.h"

#include "cell.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc) {
    return read_record(s, cc, [](const CellComplexRecord& r) { return r.cells; });
}

template <class H, class Inner>
static std::vector<H> flatten(const TopologyStore& s, CellComplexHandle cc, Inner inner) {
    std::vector<H> out;
    FlatHashSet<H> seen;
    for (CellHandle c : cells(s, cc)) append_unique(out, seen, inner(s, c));
    return out;
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc) {
    return flatten<FaceHandle>(s, cc, Cell::faces);
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc) {
    return flatten<EdgeHandle>(s, cc, Cell::edges);
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc) {
    return flatten<VertexHandle>(s, cc, Cell::vertices);
}

}  // namespace vf::CellComplex

namespace vf::CellComplex {

CellComplexHandle by_cells(TopologyStore&, std::vector<CellHandle>) { throw KernelError("not implemented"); }

}  // namespace vf::CellComplex

/*
 * Lists the parts of a cell complex: its cells come straight from the record in stored order,
 * while faces, edges and vertices come from downward walks that drop repeats, so a face shared by
 * two cells is returned once.
 */
#include "topology/cell_complex.h"

#include "topology/views.h"
#include "topology/walks.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc) {
    return read_record(s, cc, [](const CellComplexRecord& r) { return r.cells; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc) {
    ReadView<TopologyKind::CellComplex, TopologyKind::Cell, TopologyKind::Shell> v(s);
    return Walk::distinct<TopologyKind::Face>(v, cc);
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc) {
    return Walk::distinct_below<TopologyKind::Edge>(s, cc);
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc) {
    return Walk::distinct_below<TopologyKind::Vertex>(s, cc);
}

}  // namespace vf::CellComplex

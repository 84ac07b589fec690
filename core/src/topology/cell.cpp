#include "cell.h"

#include "shell.h"

namespace vf::Cell {

ShellHandle outer_shell(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return r.outer_shell; });
}

std::vector<ShellHandle> shells(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) {
        std::vector<ShellHandle> out;
        out.reserve(r.inner_shells.size() + 1);
        out.push_back(r.outer_shell);
        out.insert(out.end(), r.inner_shells.begin(), r.inner_shells.end());
        return out;
    });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellHandle c) {
    std::vector<FaceHandle> out;
    for (ShellHandle sh : shells(s, c)) {
        std::vector<FaceHandle> part = Shell::faces(s, sh);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class H, class Inner>
static std::vector<H> flatten(const TopologyStore& s, CellHandle c, Inner inner) {
    std::vector<H> out;
    FlatHashSet<H> seen;
    for (ShellHandle sh : shells(s, c)) append_unique(out, seen, inner(s, sh));
    return out;
}

std::vector<WireHandle> wires(const TopologyStore& s, CellHandle c) { return flatten<WireHandle>(s, c, Shell::wires); }
std::vector<EdgeHandle> edges(const TopologyStore& s, CellHandle c) { return flatten<EdgeHandle>(s, c, Shell::edges); }
std::vector<VertexHandle> vertices(const TopologyStore& s, CellHandle c) {
    return flatten<VertexHandle>(s, c, Shell::vertices);
}

std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return r.cell_complexes.to_vector(); });
}

}  // namespace vf::Cell

namespace vf::Cell {

double area(const TopologyStore& s, CellHandle) { throw KernelError("not implemented"); }
double volume(const TopologyStore& s, CellHandle) { throw KernelError("not implemented"); }
BoundingBox bounding_box(const TopologyStore& s, CellHandle) { throw KernelError("not implemented"); }

}  // namespace vf::Cell

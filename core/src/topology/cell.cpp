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

std::vector<WireHandle> wires(const TopologyStore& s, CellHandle c) {
    return gather_unique<WireHandle>(shells(s, c), [&](ShellHandle sh) { return Shell::wires(s, sh); });
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellHandle c) {
    return gather_unique<EdgeHandle>(shells(s, c), [&](ShellHandle sh) { return Shell::edges(s, sh); });
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellHandle c) {
    return gather_unique<VertexHandle>(shells(s, c), [&](ShellHandle sh) { return Shell::vertices(s, sh); });
}

std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return r.cell_complexes.to_vector(); });
}

}  // namespace vf::Cell

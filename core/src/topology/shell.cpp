#include "shell.h"

#include "face.h"

namespace vf::Shell {

ShellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> face_list) {
    std::vector<EdgeHandle> used;
    for (FaceHandle f : face_list) {
        std::vector<EdgeHandle> part = Face::edges(s, f);
        used.insert(used.end(), part.begin(), part.end());
    }
    FlatHashMap<EdgeHandle, std::uint32_t> uses(used.size());
    for (EdgeHandle e : used) {
        if (std::uint32_t* n = uses.find(e)) ++*n;
        else uses.insert_or_assign(e, 1);
    }
    bool closed = true;
    for (EdgeHandle e : used)
        if (*uses.find(e) != 2) {
            closed = false;
            break;
        }
    return s.add_shell(std::move(face_list), closed);
}

bool is_closed(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.closed; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.faces; });
}

std::vector<CellHandle> cells(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.cells.to_vector(); });
}

std::vector<WireHandle> wires(const TopologyStore& s, ShellHandle sh) {
    return gather_unique<WireHandle>(faces(s, sh), [&](FaceHandle f) { return Face::wires(s, f); });
}

std::vector<EdgeHandle> edges(const TopologyStore& s, ShellHandle sh) {
    return gather_unique<EdgeHandle>(faces(s, sh), [&](FaceHandle f) { return Face::edges(s, f); });
}

std::vector<VertexHandle> vertices(const TopologyStore& s, ShellHandle sh) {
    return gather_unique<VertexHandle>(faces(s, sh), [&](FaceHandle f) { return Face::vertices(s, f); });
}

}  // namespace vf::Shell

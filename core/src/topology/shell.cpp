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
    std::vector<WireHandle> out;
    FlatHashSet<WireHandle> seen;
    for (FaceHandle f : faces(s, sh)) append_unique(out, seen, Face::wires(s, f));
    return out;
}

std::vector<EdgeHandle> edges(const TopologyStore& s, ShellHandle sh) {
    std::vector<EdgeHandle> out;
    FlatHashSet<EdgeHandle> seen;
    for (FaceHandle f : faces(s, sh)) append_unique(out, seen, Face::edges(s, f));
    return out;
}

std::vector<VertexHandle> vertices(const TopologyStore& s, ShellHandle sh) {
    std::vector<VertexHandle> out;
    FlatHashSet<VertexHandle> seen;
    for (FaceHandle f : faces(s, sh)) append_unique(out, seen, Face::vertices(s, f));
    return out;
}

}  // namespace vf::Shell

namespace vf::Shell {

Point3 center_of_mass(const TopologyStore& s, ShellHandle) { throw KernelError("not implemented"); }
double volume(const TopologyStore& s, ShellHandle) { throw KernelError("not implemented"); }

}  // namespace vf::Shell

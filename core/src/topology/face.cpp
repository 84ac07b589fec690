#include "face.h"

#include "wire.h"

namespace vf::Face {

FaceHandle flip(TopologyStore& s, FaceHandle f) {
    WireHandle outer = outer_wire(s, f);
    std::vector<WireHandle> inner = internal_boundaries(s, f);
    WireHandle flipped_outer = Wire::reverse(s, outer);
    std::vector<WireHandle> flipped_inner;
    flipped_inner.reserve(inner.size());
    for (WireHandle w : inner) flipped_inner.push_back(Wire::reverse(s, w));
    return s.add_face(flipped_outer, std::move(flipped_inner));
}

WireHandle outer_wire(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.outer_wire; });
}

std::vector<WireHandle> wires(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) {
        std::vector<WireHandle> out;
        out.reserve(r.inner_wires.size() + 1);
        out.push_back(r.outer_wire);
        out.insert(out.end(), r.inner_wires.begin(), r.inner_wires.end());
        return out;
    });
}

std::vector<WireHandle> internal_boundaries(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.inner_wires; });
}

std::vector<EdgeHandle> edges(const TopologyStore& s, FaceHandle f) {
    std::vector<EdgeHandle> out;
    for (WireHandle w : wires(s, f)) {
        std::vector<EdgeHandle> part = Wire::edges(s, w);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::vector<VertexHandle> vertices(const TopologyStore& s, FaceHandle f) {
    return gather_unique<VertexHandle>(wires(s, f), [&](WireHandle w) { return Wire::vertices(s, w); });
}

std::vector<ShellHandle> shells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.shells.to_vector(); });
}

std::vector<CellHandle> cells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.cells.to_vector(); });
}

}  // namespace vf::Face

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
    std::vector<VertexHandle> out;
    FlatHashSet<VertexHandle> seen;
    for (WireHandle w : wires(s, f)) append_unique(out, seen, Wire::vertices(s, w));
    return out;
}

std::vector<ShellHandle> shells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.shells.to_vector(); });
}

std::vector<CellHandle> cells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.cells.to_vector(); });
}

}  // namespace vf::Face

namespace vf::Face {

std::optional<Point3> normal(const TopologyStore& s, FaceHandle) { throw KernelError("not implemented"); }
double area(const TopologyStore& s, FaceHandle) { throw KernelError("not implemented"); }
Point3 center_of_mass(const TopologyStore& s, FaceHandle) { throw KernelError("not implemented"); }
BoundingBox bounding_box(const TopologyStore& s, FaceHandle) { throw KernelError("not implemented"); }
bool contains_point(const TopologyStore& s, FaceHandle, Point3) { throw KernelError("not implemented"); }

}  // namespace vf::Face

#include "face.h"

#include "edge.h"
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

std::vector<EdgeHandle> distinct_edges(const TopologyStore& s, FaceHandle f) {
    std::vector<EdgeHandle> out;
    FlatHashSet<EdgeHandle> seen;
    for (WireHandle w : wires(s, f)) append_unique(out, seen, Wire::edges(s, w));
    return out;
}

std::vector<FaceHandle> adjacent_faces(const TopologyStore& s, FaceHandle f) {
    // One walk under the faces, wires and edges locks, taken shared in the store's
    // order: this runs once per face over whole meshes.
    std::vector<FaceHandle> out;
    FlatHashSet<EdgeHandle> seen_edges;
    FlatHashSet<FaceHandle> seen_faces;
    seen_faces.insert(f);
    ReadGuard face_guard(s.faces.lock);
    const FaceRecord& face = s.faces.at(f);
    ReadGuard wire_guard(s.wires.lock);
    ReadGuard edge_guard(s.edges.lock);
    auto visit = [&](WireHandle w) {
        for (EdgeHandle e : s.wires.at(w).edges) {
            if (!seen_edges.insert(e)) continue;
            for (FaceHandle other : s.edges.at(e).faces)
                if (seen_faces.insert(other)) out.push_back(other);
        }
    };
    visit(face.outer_wire);
    for (WireHandle w : face.inner_wires) visit(w);
    return out;
}

std::vector<EdgeHandle> shared_edges(const TopologyStore& s, FaceHandle a, FaceHandle b) {
    auto edge_set = [&](FaceHandle f) {
        std::vector<EdgeHandle> list = edges(s, f);
        FlatHashSet<EdgeHandle> set(list.size());
        for (EdgeHandle e : list) set.insert(e);
        return set;
    };
    FlatHashSet<EdgeHandle> set_a = edge_set(a), set_b = edge_set(b);
    const bool a_smaller = set_a.size() <= set_b.size();
    const FlatHashSet<EdgeHandle>& walk = a_smaller ? set_a : set_b;
    const FlatHashSet<EdgeHandle>& other = a_smaller ? set_b : set_a;
    std::vector<EdgeHandle> out;
    walk.for_each([&](EdgeHandle e) {
        if (other.contains(e)) out.push_back(e);
    });
    return out;
}

}  // namespace vf::Face

#include "topology/transform.h"

#include "topology/cell.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::TopologyTransform {

namespace {

// Source vertex -> its transformed copy, for one wire, face or shell.
class VertexMap {
public:
    VertexMap(TopologyStore& s, const Matrix4& m) : s_(s), m_(m) {}
    VertexHandle operator()(VertexHandle v) {
        if (const VertexHandle* done = map_.find(v)) return *done;
        VertexHandle copy = transform_vertex(s_, v, m_);
        map_.insert_or_assign(v, copy);
        return copy;
    }

private:
    TopologyStore& s_;
    const Matrix4& m_;
    FlatHashMap<VertexHandle, VertexHandle> map_;
};

// A wire to rebuild by its vertex walk: the walk and the closed flag.
struct RingWalk {
    std::vector<VertexHandle> walk;
    bool closed = false;
};

// The face's rings, outer first. Refuses a ring that Wire::by_vertices could
// not rebuild before anything is appended, so a refused transform leaves no
// records behind.
std::vector<RingWalk> face_rings(const TopologyStore& s, FaceHandle f) {
    std::vector<RingWalk> out;
    for (WireHandle w : Face::wires(s, f)) {
        RingWalk& r = out.emplace_back();
        r.walk = Wire::vertices(s, w);
        r.closed = Wire::is_closed(s, w);
        if (r.walk.size() < 2) throw KernelError("Wire requires at least 2 vertices");
    }
    return out;
}

FaceHandle rebuild_face(TopologyStore& s, const std::vector<RingWalk>& rings, VertexMap& map) {
    std::vector<WireHandle> wires;
    wires.reserve(rings.size());
    for (const RingWalk& r : rings) {
        std::vector<VertexHandle> walk;
        walk.reserve(r.walk.size());
        for (VertexHandle v : r.walk) walk.push_back(map(v));
        wires.push_back(Wire::by_vertices(s, std::move(walk), r.closed));
    }
    WireHandle outer = wires.front();
    wires.erase(wires.begin());
    return s.add_face(outer, std::move(wires));
}

// Every vertex of the faces is copied before any edge is made, in
// Face::vertices order, face by face.
void map_face_vertices(const TopologyStore& s, const std::vector<FaceHandle>& faces, VertexMap& map) {
    for (FaceHandle f : faces)
        for (VertexHandle v : Face::vertices(s, f)) map(v);
}

ShellHandle rebuild_shell(TopologyStore& s, ShellHandle sh, const Matrix4& m) {
    std::vector<FaceHandle> faces = Shell::faces(s, sh);
    std::vector<std::vector<RingWalk>> rings;
    rings.reserve(faces.size());
    for (FaceHandle f : faces) rings.push_back(face_rings(s, f));
    VertexMap map(s, m);
    map_face_vertices(s, faces, map);
    std::vector<FaceHandle> copies;
    copies.reserve(faces.size());
    for (const auto& r : rings) copies.push_back(rebuild_face(s, r, map));
    return Shell::by_faces(s, std::move(copies));
}

}  // namespace

VertexHandle transform_vertex(TopologyStore& s, VertexHandle v, const Matrix4& m) {
    Point3 p = MatrixUtil::apply(m, Vertex::point(s, v));
    return s.add_vertex(p.x, p.y, p.z);
}

EdgeHandle transform_edge(TopologyStore& s, EdgeHandle e, const Matrix4& m) {
    auto [a, b] = Edge::vertices(s, e);
    VertexHandle start = transform_vertex(s, a, m);
    VertexHandle end = transform_vertex(s, b, m);
    return s.add_edge(start, end);
}

WireHandle transform_wire(TopologyStore& s, WireHandle w, const Matrix4& m) {
    std::vector<EdgeHandle> source = Wire::edges(s, w);
    VertexMap map(s, m);
    std::vector<EdgeHandle> copies;
    copies.reserve(source.size());
    for (EdgeHandle e : source) {
        auto [a, b] = Edge::vertices(s, e);
        VertexHandle start = map(a);
        VertexHandle end = map(b);
        copies.push_back(s.add_edge(start, end));
    }
    return Wire::by_edges(s, std::move(copies));
}

FaceHandle transform_face(TopologyStore& s, FaceHandle f, const Matrix4& m) {
    std::vector<RingWalk> rings = face_rings(s, f);
    VertexMap map(s, m);
    map_face_vertices(s, {f}, map);
    return rebuild_face(s, rings, map);
}

ShellHandle transform_shell(TopologyStore& s, ShellHandle sh, const Matrix4& m) { return rebuild_shell(s, sh, m); }

CellHandle transform_cell(TopologyStore& s, CellHandle c, const Matrix4& m) {
    std::vector<ShellHandle> shells = Cell::shells(s, c);
    std::vector<ShellHandle> copies;
    copies.reserve(shells.size());
    for (ShellHandle sh : shells) copies.push_back(rebuild_shell(s, sh, m));
    ShellHandle outer = copies.front();
    copies.erase(copies.begin());
    return s.add_cell(outer, std::move(copies));
}

}  // namespace vf::TopologyTransform

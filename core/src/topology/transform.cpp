/*
 * Copies an entity under a matrix by reading the source and appending new records, whose
 * coordinates are the source's passed through the matrix. Vertices, edges and wires are copied
 * with plain store calls, while faces, shells and cells are read into FaceCopy plans that the
 * write then consumes. A cell is held as one plan per shell and a complex as one such list per
 * cell, all of them read before the first write. The kind-generic entry at the end picks the typed
 * function.
 */
#include "topology/transform.h"

#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/face_copy.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/late_release.h"

namespace vf::TopologyTransform {

namespace {

// Source vertex -> its transformed copy, for one wire, face or shell.
class VertexMap {
public:
    VertexMap(TopologyStore& s, const Matrix4& m) : s_(s), m_(m) {}
    VertexHandle operator()(VertexHandle v) {
        // A vertex met again gets the copy made the first time, so edges that shared a joint share
        // its copy. A closed triangle AB, BC, CA makes six calls but only three new vertices.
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

// A cell's shells, outer first, each as the plan of its faces.
using CellPlan = std::vector<FaceCopy::Plan>;

CellPlan read_cell(const TopologyStore& s, CellHandle c) {
    CellPlan out;
    for (ShellHandle sh : Cell::shells(s, c)) out.push_back(FaceCopy::read_shell(s, sh));
    return out;
}

// The plan must hold at least one shell, and its order decides the roles: plans for S0, S1, S2
// give a cell with the copy of S0 outside and the copies of S1 and S2 as inner shells.
CellHandle write_cell(TopologyStore& s, CellPlan&& plan, const Matrix4& m) {
    std::vector<ShellHandle> copies;
    copies.reserve(plan.size());
    for (FaceCopy::Plan& sh : plan) copies.push_back(*FaceCopy::write(s, std::move(sh), m).shell);
    ShellHandle outer = copies.front();
    copies.erase(copies.begin());
    return s.add_cell(outer, std::move(copies));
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
    std::vector<std::pair<VertexHandle, VertexHandle>> ends;
    ends.reserve(source.size());
    for (EdgeHandle e : source) ends.push_back(Edge::vertices(s, e));
    VertexMap map(s, m);
    std::vector<EdgeHandle> copies;
    copies.reserve(source.size());
    for (auto [a, b] : ends) {
        VertexHandle start = map(a);
        VertexHandle end = map(b);
        copies.push_back(s.add_edge(start, end));
    }
    // Each new edge keeps the stored direction of its source. The walk directions and the closed
    // flag are not copied: by_edges works them out again from the shared joints.
    return Wire::by_edges(s, std::move(copies));
}

// The plans read from large faces, shells and cells run to tens of megabytes:
// a stopped copy leaves their freeing to the releasing thread.

FaceHandle transform_face(TopologyStore& s, FaceHandle f, const Matrix4& m) {
    const ReleasedAfterStop<FaceCopy::Plan> plan(FaceCopy::read(s, {f}));
    return FaceCopy::write(s, std::move(*plan), m).faces.front();
}

ShellHandle transform_shell(TopologyStore& s, ShellHandle sh, const Matrix4& m) {
    const ReleasedAfterStop<FaceCopy::Plan> plan(FaceCopy::read_shell(s, sh));
    return *FaceCopy::write(s, std::move(*plan), m).shell;
}

CellHandle transform_cell(TopologyStore& s, CellHandle c, const Matrix4& m) {
    const ReleasedAfterStop<CellPlan> plan(read_cell(s, c));
    return write_cell(s, std::move(*plan), m);
}

CellComplexHandle transform_cell_complex(TopologyStore& s, CellComplexHandle cc, const Matrix4& m) {
    std::vector<CellPlan> plans;
    for (CellHandle c : CellComplex::cells(s, cc)) plans.push_back(read_cell(s, c));
    std::vector<CellHandle> copies;
    copies.reserve(plans.size());
    for (CellPlan& p : plans) copies.push_back(write_cell(s, std::move(p), m));
    return CellComplex::by_cells(s, std::move(copies));
}

AnyHandle transform(TopologyStore& s, AnyHandle h, const Matrix4& m) {
    using K = TopologyKind;
    // as() relabels the handle without checking its kind, so the case label is what makes each
    // conversion right. The typed result widens back to an AnyHandle of the same kind.
    switch (h.kind) {
        case K::Vertex: return transform_vertex(s, h.as<K::Vertex>(), m);
        case K::Edge: return transform_edge(s, h.as<K::Edge>(), m);
        case K::Wire: return transform_wire(s, h.as<K::Wire>(), m);
        case K::Face: return transform_face(s, h.as<K::Face>(), m);
        case K::Shell: return transform_shell(s, h.as<K::Shell>(), m);
        case K::Cell: return transform_cell(s, h.as<K::Cell>(), m);
        case K::CellComplex: return transform_cell_complex(s, h.as<K::CellComplex>(), m);
        case K::Cluster: break;
    }
    throw KernelError(std::string("unsupported type ") + kind_name(h.kind));
}

}  // namespace vf::TopologyTransform

/*
 * Answers which entities of one kind go with a handle whose own kind is known only at run time.
 * Each function switches on that kind, converts the handle to its typed form and passes it on to
 * the functions of that kind's namespace, or to a general walk for the wires and shells of a
 * complex. A handle already of the kind asked for comes back alone, and a pairing with no answer
 * gives an empty vector instead of an error. No state is kept between calls.
 */
#include "topology/navigation.h"

#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/walks.h"
#include "topology/wire.h"

namespace vf::Navigate {

namespace {

// The store is not passed in, so the handle comes back without a check that its record exists.
template <TopologyKind K>
std::vector<Handle<K>> itself(AnyHandle h) {
    return {h.as<K>()};
}

using K = TopologyKind;

}  // namespace

std::vector<VertexHandle> vertices(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        case K::Vertex: return itself<K::Vertex>(h);
        case K::Edge: {
            // Both ends go out in the order given and are not compared: an edge that starts and
            // ends at vertex 5 yields 5 twice.
            auto [a, b] = Edge::vertices(s, h.as<K::Edge>());
            return {a, b};
        }
        case K::Wire: return Wire::vertices(s, h.as<K::Wire>());
        case K::Face: return Face::vertices(s, h.as<K::Face>());
        case K::Shell: return Shell::vertices(s, h.as<K::Shell>());
        case K::Cell: return Cell::vertices(s, h.as<K::Cell>());
        case K::CellComplex: return CellComplex::vertices(s, h.as<K::CellComplex>());
        case K::Cluster: return Cluster::vertices(s, h.as<K::Cluster>());
    }
    // Every kind has its case and there is no default, so a compiler that warns about unhandled
    // enumerators points here when a kind is added.
    return {};
}

std::vector<EdgeHandle> edges(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        case K::Vertex: return Vertex::edges(s, h.as<K::Vertex>());
        case K::Edge: return itself<K::Edge>(h);
        case K::Wire: return Wire::edges(s, h.as<K::Wire>());
        case K::Face: return Face::edges(s, h.as<K::Face>());
        case K::Shell: return Shell::edges(s, h.as<K::Shell>());
        case K::Cell: return Cell::edges(s, h.as<K::Cell>());
        case K::CellComplex: return CellComplex::edges(s, h.as<K::CellComplex>());
        case K::Cluster: return Cluster::edges(s, h.as<K::Cluster>());
    }
    return {};
}

std::vector<WireHandle> wires(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        case K::Edge: return Edge::wires(s, h.as<K::Edge>());
        case K::Wire: return itself<K::Wire>(h);
        case K::Face: return Face::wires(s, h.as<K::Face>());
        case K::Shell: return Shell::wires(s, h.as<K::Shell>());
        case K::Cell: return Cell::wires(s, h.as<K::Cell>());
        case K::CellComplex: return Walk::distinct_below<K::Wire>(s, h.as<K::CellComplex>());
        // A vertex's wires are two steps up. A caller chaining edges() and wires() must drop
        // repeats itself: a vertex joining two edges of one wire meets that wire through both.
        case K::Vertex:
        case K::Cluster: break;
    }
    return {};
}

std::vector<FaceHandle> faces(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        // Edge records keep a parent list of faces beside that of wires, so faces count as one
        // step up from an edge.
        case K::Edge: return Edge::faces(s, h.as<K::Edge>());
        case K::Wire: return Wire::faces(s, h.as<K::Wire>());
        case K::Face: return itself<K::Face>(h);
        case K::Shell: return Shell::faces(s, h.as<K::Shell>());
        case K::Cell: return Cell::faces(s, h.as<K::Cell>());
        case K::CellComplex: return CellComplex::faces(s, h.as<K::CellComplex>());
        case K::Cluster: return Cluster::faces(s, h.as<K::Cluster>());
        case K::Vertex: break;
    }
    return {};
}

std::vector<ShellHandle> shells(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        case K::Face: return Face::shells(s, h.as<K::Face>());
        case K::Shell: return itself<K::Shell>(h);
        case K::Cell: return Cell::shells(s, h.as<K::Cell>());
        case K::CellComplex: return Walk::distinct_below<K::Shell>(s, h.as<K::CellComplex>());
        case K::Vertex:
        case K::Edge:
        case K::Wire:
        case K::Cluster: break;
    }
    return {};
}

std::vector<CellHandle> cells(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        // Likewise, face records list cells directly as well as shells.
        case K::Face: return Face::cells(s, h.as<K::Face>());
        case K::Shell: return Shell::cells(s, h.as<K::Shell>());
        case K::Cell: return itself<K::Cell>(h);
        case K::CellComplex: return CellComplex::cells(s, h.as<K::CellComplex>());
        case K::Cluster: return Cluster::cells(s, h.as<K::Cluster>());
        case K::Vertex:
        case K::Edge:
        case K::Wire: break;
    }
    return {};
}

std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, AnyHandle h) {
    switch (h.kind) {
        case K::Cell: return Cell::cell_complexes(s, h.as<K::Cell>());
        case K::CellComplex: return itself<K::CellComplex>(h);
        // Unlike the switches above, this default also swallows a newly added kind, which would
        // quietly get the empty answer.
        default: break;
    }
    return {};
}

}  // namespace vf::Navigate

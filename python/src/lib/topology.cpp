// The Topology class: operations on an entity of any kind.
#include <array>
#include <string>

#include "binding/method.h"
#include "binding/store_access.h"
#include "boolean/boolean.h"
#include "lib/lower_case.h"
#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/navigation.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::py {
namespace {

// ---- kinds and identity: these read only the handle inside the object ----

std::uint32_t type_code(Any topology) { return 1u << static_cast<unsigned>(any_to_handle(topology.obj).kind); }

std::string type_as_string(Any topology) { return kind_name(any_to_handle(topology.obj).kind); }

std::uint64_t uuid(Any topology) { return any_to_handle(topology.obj).id; }

bool is_instance_of(Any topology, std::string type_name) {
    const AnyHandle h = any_to_handle(topology.obj);
    const std::string wanted = lower_case(std::move(type_name));
    return wanted == "topology" || wanted == lower_case(kind_name(h.kind));
}

// ---- navigation ----

template <TopologyKind To>
auto navigation(Any topology) {
    const AnyHandle h = any_to_handle(topology.obj);
    return with_store([&](TopologyStore& s) { return Navigate::to<To>(s, h); });
}

template <TopologyKind To>
std::vector<AnyHandle> tagged_navigation(const TopologyStore& s, AnyHandle h) {
    const std::vector<Handle<To>> handles = Navigate::to<To>(s, h);
    return {handles.begin(), handles.end()};
}

// The names SubTopologies accepts for each kind (clusters have none).
struct SubTopologyType {
    std::array<const char*, 2> names;  // singular, plural
    std::vector<AnyHandle> (*navigate)(const TopologyStore&, AnyHandle);
};

constexpr SubTopologyType kSubTopologyTypes[] = {
    {{"vertex", "vertices"}, tagged_navigation<TopologyKind::Vertex>},
    {{"edge", "edges"}, tagged_navigation<TopologyKind::Edge>},
    {{"wire", "wires"}, tagged_navigation<TopologyKind::Wire>},
    {{"face", "faces"}, tagged_navigation<TopologyKind::Face>},
    {{"shell", "shells"}, tagged_navigation<TopologyKind::Shell>},
    {{"cell", "cells"}, tagged_navigation<TopologyKind::Cell>},
    {{"cellcomplex", "cellcomplexes"}, tagged_navigation<TopologyKind::CellComplex>},
};

std::vector<AnyHandle> sub_topologies(Any topology, std::string sub_topology_type) {
    const AnyHandle h = any_to_handle(topology.obj);
    const std::string name = lower_case(std::move(sub_topology_type));
    for (const SubTopologyType& type : kSubTopologyTypes)
        for (const char* known : type.names)
            if (name == known) return with_store([&](TopologyStore& s) { return type.navigate(s, h); });
    value_error("Topology.SubTopologies - Error: unknown sub-topology type '" + name + "'.");
}

// ---- Booleans ----

template <BooleanOperation Op>
CellHandle boolean(CellHandle cell1, CellHandle cell2) {
    BooleanResult r = with_store([&](TopologyStore& s) { return Boolean::perform_operation(s, cell1, cell2, Op); });
    if (r.success && r.result && r.result->kind == TopologyKind::Cell) return r.result->as<TopologyKind::Cell>();
    value_error(std::move(r.message));
}

// ---- explode and adjacency: one kernel query over one kind ----

template <auto Query, class H>
auto query(H handle) {
    return with_store([&](TopologyStore& s) { return Query(s, handle); });
}

}  // namespace

const ClassSpec& topology_class() {
    using K = TopologyKind;
    static const ClassSpec spec{
        "Topology",
        nullptr,
        sizeof(PyObject),
        nullptr,
        nullptr,
        nullptr,
        {
            static_method<type_code>("Type(topology)",
                                     "The vornalithpy integer type code (Vertex=1, Edge=2, Wire=4, Face=8,\n"
                                     "Shell=16, Cell=32, CellComplex=64, Cluster=128)."),
            static_method<type_as_string>("TypeAsString(topology)",
                                          "The vornalithpy type name of any topology (\"Vertex\", \"Edge\", ...)."),
            static_method<is_instance_of>("IsInstance(topology, type_name)",
                                          "True if the topology is of the given type name (case-insensitive);\n"
                                          "\"Topology\" always matches."),
            static_method<uuid>("UUID(topology)",
                                "A stable per-entity id (the kernel TopologyId) for any topology. Two\n"
                                "references to the same kernel entity share the same UUID."),
            static_method<sub_topologies>("SubTopologies(topology, subTopologyType=\"vertex\")",
                                          "Get the sub-topologies of the given type (\"vertex\", \"edge\", \"wire\",\n"
                                          "\"face\", \"shell\", \"cell\", \"cellcomplex\"; singular or plural)."),
            static_method<navigation<K::Vertex>>("Vertices(topology)", "Get the vertices of any topology."),
            static_method<navigation<K::Edge>>("Edges(topology)", "Get the edges of any topology."),
            static_method<navigation<K::Wire>>("Wires(topology)", "Get the wires of any topology."),
            static_method<navigation<K::Face>>("Faces(topology)", "Get the faces of any topology."),
            static_method<navigation<K::Shell>>("Shells(topology)", "Get the shells of any topology."),
            static_method<navigation<K::Cell>>("Cells(topology)", "Get the cells of any topology."),
            static_method<navigation<K::CellComplex>>("CellComplexes(topology)",
                                                      "Get the cell complexes of any topology."),

            static_method<boolean<BooleanOperation::Union>>("Union(cell1, cell2)", "Union of two cells"),
            static_method<boolean<BooleanOperation::Intersection>>("Intersection(cell1, cell2)",
                                                                   "Intersection of two cells"),
            static_method<boolean<BooleanOperation::Difference>>("Difference(cell1, cell2)", "Difference of two cells"),

            static_method<query<Cell::vertices, CellHandle>>("ExplodeCellToVertices(cell)",
                                                             "Explode a cell into its constituent vertices"),
            static_method<query<Cell::edges, CellHandle>>("ExplodeCellToEdges(cell)",
                                                          "Explode a cell into its constituent edges"),
            static_method<query<Cell::faces, CellHandle>>("ExplodeCellToFaces(cell)",
                                                          "Explode a cell into its constituent faces"),
            static_method<query<Face::edges, FaceHandle>>("ExplodeFaceToEdges(face)",
                                                          "Explode a face into its constituent edges"),
            static_method<query<Face::vertices, FaceHandle>>("ExplodeFaceToVertices(face)",
                                                             "Explode a face into its constituent vertices"),
            static_method<query<Wire::edges, WireHandle>>("ExplodeWireToEdges(wire)",
                                                          "Explode a wire into its constituent edges"),
            static_method<query<Wire::vertices, WireHandle>>("ExplodeWireToVertices(wire)",
                                                             "Explode a wire into its constituent vertices"),
            static_method<query<CellComplex::cells, CellComplexHandle>>(
                "ExplodeCellComplexToCells(cc)", "Explode a CellComplex into its constituent cells"),
            static_method<query<Edge::faces, EdgeHandle>>("FacesAdjacentToEdge(edge)",
                                                          "Get faces adjacent to an edge (shared by the edge)"),
            static_method<query<Edge::wires, EdgeHandle>>("WiresContainingEdge(edge)", "Get wires containing an edge"),
            static_method<query<Edge::adjacent_edges, EdgeHandle>>("AdjacentEdges(edge)",
                                                                   "Get adjacent edges of an edge (sharing a vertex)"),
            static_method<query<Vertex::adjacent_vertices, VertexHandle>>("AdjacentVertices(vertex)",
                                                                          "Get adjacent vertices of a vertex"),
        },
    };
    return spec;
}

}  // namespace vf::py

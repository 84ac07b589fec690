// The Topology class: operations on an entity of any kind.
#include <array>
#include <string>

#include "binding/dictionary_family.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "boolean/boolean.h"
#include "lib/lower_case.h"
#include "lib/topology_methods.h"
#include "topology/centres.h"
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

std::uint32_t type_code(AnyEntity topology) { return 1u << static_cast<unsigned>(any_to_handle(topology.obj).kind); }

// Gives the spelling that is_instance_of compares against, so a name returned here, passed back to
// IsInstance with the same entity, yields True.
std::string type_as_string(AnyEntity topology) { return kind_name(any_to_handle(topology.obj).kind); }

// Depends on the handle alone, so two Python objects holding the same handle report the same
// number.
std::uint64_t uuid(AnyEntity topology) { return any_to_handle(topology.obj).id; }

// Tells whether the entity's kind has the given name, ignoring case: for a cell, "CELL" and
// "Topology" give true and "face" gives false. An unknown name is no error here, merely false,
// unlike in sub_topologies. Plurals and surrounding spaces are not accepted either, since the
// whole text must match.
bool is_instance_of(AnyEntity topology, std::string type_name) {
    const AnyHandle h = any_to_handle(topology.obj);
    // Both sides of the comparison must be lower-cased, because kind_name returns capitalised
    // names such as "Vertex".
    const std::string wanted = lower_case(std::move(type_name));
    return wanted == "topology" || wanted == lower_case(kind_name(h.kind));
}

// ---- navigation ----

template <TopologyKind To>
auto navigation(AnyEntity topology) {
    // The handle is taken out of the Python object before the store is entered, so the callback
    // works on plain C++ values. The same pattern recurs in sub_topologies and centre_vertex.
    const AnyHandle h = any_to_handle(topology.obj);
    return with_store([&](TopologyStore& s) { return Navigate::to<To>(s, h); });
}

// Does the same walk as navigation, but on a store the caller already holds and with one return
// type for every kind. That common signature lets the instantiations sit side by side as function
// pointers in kSubTopologyTypes.
template <TopologyKind To>
std::vector<AnyHandle> tagged_navigation(const TopologyStore& s, AnyHandle h) {
    const std::vector<Handle<To>> handles = Navigate::to<To>(s, h);
    // The iterator pair selects the vector's range constructor, which converts each typed handle
    // to an AnyHandle and keeps the order. An empty result stays an empty vector.
    return {handles.begin(), handles.end()};
}

// The names SubTopologies accepts for each kind (clusters have none).
struct SubTopologyType {
    // Must be written in lower case: the caller's text is lower-cased before the comparison, so an
    // entry with a capital could never match.
    std::array<const char*, 2> names;  // singular, plural
    // Needs a store reference that is valid for the whole call, so sub_topologies calls it inside
    // with_store.
    std::vector<AnyHandle> (*navigate)(const TopologyStore&, AnyHandle);
};

// One row per kind, and the names and the navigation of a row must belong together, since nothing
// else ties them. A kind without a row is refused by SubTopologies as an unknown type.
constexpr SubTopologyType kSubTopologyTypes[] = {
    {{"vertex", "vertices"}, tagged_navigation<TopologyKind::Vertex>},
    {{"edge", "edges"}, tagged_navigation<TopologyKind::Edge>},
    {{"wire", "wires"}, tagged_navigation<TopologyKind::Wire>},
    {{"face", "faces"}, tagged_navigation<TopologyKind::Face>},
    {{"shell", "shells"}, tagged_navigation<TopologyKind::Shell>},
    {{"cell", "cells"}, tagged_navigation<TopologyKind::Cell>},
    {{"cellcomplex", "cellcomplexes"}, tagged_navigation<TopologyKind::CellComplex>},
};

// Picks the navigation by name at run time, where Vertices, Edges and the rest fix it at compile
// time. For example "Edges" becomes "edges", matches the plural in the second row, and runs
// tagged_navigation for Edge.
std::vector<AnyHandle> sub_topologies(AnyEntity topology, std::string sub_topology_type) {
    const AnyHandle h = any_to_handle(topology.obj);
    const std::string name = lower_case(std::move(sub_topology_type));
    // At most fourteen short comparisons, done before the store is entered; an unknown name is
    // therefore refused without taking the store at all.
    for (const SubTopologyType& type : kSubTopologyTypes)
        for (const char* known : type.names)
            if (name == known) return with_store([&](TopologyStore& s) { return type.navigate(s, h); });
    // Reached when no row matched, which includes an empty string. The message quotes the
    // lower-cased name, so "Foo" is reported as 'foo'. value_error does not return, which is why
    // no return statement follows.
    value_error("Topology.SubTopologies - Error: unknown sub-topology type '" + name + "'.");
}

// ---- dictionaries and centres ----

// The entity held by `o`, else a ValueError with the method's own text.
AnyHandle entity_or(PyObject* o, const char* refusal) {
    // entity_handle reports an object without a handle as an empty optional, which leaves the
    // wording of the error to the calling method.
    if (std::optional<AnyHandle> h = entity_handle(o)) return *h;
    value_error(refusal);
}

// Goes through entity_or instead of any_to_handle so that a wrong argument is answered with this
// method's own message.
Dictionary dictionary(AnyEntity topology) {
    const AnyHandle h = entity_or(topology.obj, "Topology.Dictionary - Error: not a topology object.");
    return read_entity_dictionary(h);
}

// Returns the caller's own object, so that SetDictionary(x, d) is x.
KeptEntity<kAllKinds> set_dictionary(KeptEntity<kAllKinds> topology, DictRead dictionary) {
    // Comes before the write, so a refused object raises its error with no dictionary replaced.
    const AnyHandle h = entity_or(topology.obj, "Topology.SetDictionary - Error: not a topology object.");
    replace_entity_dictionary(h, dictionary->map);
    return topology;
}

// A new vertex at the entity's centre, recorded under the same hold as the measure.
template <Point3 (*Centre)(const TopologyStore&, AnyHandle)>
VertexHandle centre_vertex(AnyEntity topology) {
    // Centre is a template argument, so CenterOfMass and Centroid share this body and differ only
    // in the function that measures the point.
    const AnyHandle h = any_to_handle(topology.obj);
    // Measuring and adding in two separate holds would let another thread change the entity in
    // between, and the vertex could then mark an outdated centre.
    return with_store([&](TopologyStore& s) {
        // Measured before anything is added: if Centre throws, add_vertex is not reached and no
        // vertex is recorded.
        const Point3 p = Centre(s, h);
        return s.add_vertex(p.x, p.y, p.z);
    });
}

// ---- Booleans ----

template <BooleanOperation Op>
CellHandle boolean(CellHandle cell1, CellHandle cell2) {
    // A refused Boolean leaves nothing behind, also where it found out late.
    BooleanResult r = with_store_undone_on(
        [&](TopologyStore& s) { return Boolean::perform_operation(s, cell1, cell2, Op); },
        [](const BooleanResult& r) { return !r.success; });
    // The order of the tests matters: r.result is optional and may be dereferenced only once it is
    // known to hold a handle. The kind is checked before as() turns the general handle into the
    // CellHandle that this function promises.
    if (r.success && r.result && r.result->kind == TopologyKind::Cell) return r.result->as<TopologyKind::Cell>();
    // The operation's own message becomes the text of the ValueError; it can be moved out because
    // r is not used again.
    value_error(std::move(r.message));
}

}  // namespace

// The class carries no instance data, and the methods listed here are static and take the entity
// as an argument, so they serve objects of the other classes. Entries come from three sources: the
// functions above, kernel members bound directly for one fixed kind (the Explode and adjacency
// methods), and the transform and show lists, each added as a single item.
const ClassSpec& topology_class() {
    using K = TopologyKind;
    // The codes documented for Type rest on the numeric order of TopologyKind, as type_code shifts
    // 1 by the kind's value: Cell must stay 5 to give 32. Reordering that enumeration would change
    // what Python callers see.
    static const ClassSpec spec{
        .name = "Topology",
        .basicsize = sizeof(PyObject),
        .methods = {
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

            static_method<dictionary>("Dictionary(topology)", "Get the dictionary attached to any topology."),
            static_method<set_dictionary>("SetDictionary(topology, dictionary)",
                                          "Attach a dictionary to any topology and return the topology."),
            static_method<centre_vertex<Centres::center_of_mass>>("CenterOfMass(topology)",
                                                                  "The center of mass of any topology, as a Vertex."),
            static_method<centre_vertex<Centres::centroid>>(
                "Centroid(topology)", "The centroid (average of vertices) of any topology, as a Vertex."),

            static_method<boolean<BooleanOperation::Union>>("Union(cell1, cell2)", "Union of two cells"),
            static_method<boolean<BooleanOperation::Intersection>>("Intersection(cell1, cell2)",
                                                                   "Intersection of two cells"),
            static_method<boolean<BooleanOperation::Difference>>("Difference(cell1, cell2)", "Difference of two cells"),

            static_method<kernel<&Cell::vertices>>("ExplodeCellToVertices(cell)",
                                                             "Explode a cell into its constituent vertices"),
            static_method<kernel<&Cell::edges>>("ExplodeCellToEdges(cell)",
                                                          "Explode a cell into its constituent edges"),
            static_method<kernel<&Cell::faces>>("ExplodeCellToFaces(cell)",
                                                          "Explode a cell into its constituent faces"),
            static_method<kernel<&Face::edges>>("ExplodeFaceToEdges(face)",
                                                          "Explode a face into its constituent edges"),
            static_method<kernel<&Face::vertices>>("ExplodeFaceToVertices(face)",
                                                             "Explode a face into its constituent vertices"),
            static_method<kernel<&Wire::edges>>("ExplodeWireToEdges(wire)",
                                                          "Explode a wire into its constituent edges"),
            static_method<kernel<&Wire::vertices>>("ExplodeWireToVertices(wire)",
                                                             "Explode a wire into its constituent vertices"),
            static_method<kernel<&CellComplex::cells>>(
                "ExplodeCellComplexToCells(cc)", "Explode a CellComplex into its constituent cells"),
            static_method<kernel<&Edge::faces>>("FacesAdjacentToEdge(edge)",
                                                          "Get faces adjacent to an edge (shared by the edge)"),
            static_method<kernel<&Edge::wires>>("WiresContainingEdge(edge)", "Get wires containing an edge"),
            static_method<kernel<&Edge::adjacent_edges>>("AdjacentEdges(edge)",
                                                                   "Get adjacent edges of an edge (sharing a vertex)"),
            static_method<kernel<&Vertex::adjacent_vertices>>("AdjacentVertices(vertex)",
                                                                          "Get adjacent vertices of a vertex"),
            topology_transform_methods(),
            topology_show_methods(),
        },
    };
    // Every call hands out the same object, initialised once on first use, so callers may keep the
    // reference.
    return spec;
}

}  // namespace vf::py

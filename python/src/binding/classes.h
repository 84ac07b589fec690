// The fifteen Python classes: their identifiers in registration order, the
// layout of entity objects, and the type registry filled at import.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "py.h"
#include "topology/types.h"

namespace vf::py {

// Registration order; the first eight are the entity kinds in tag order.
enum class ClassId : int {
    Vertex = 0,
    Edge,
    Wire,
    Face,
    Shell,
    Cell,
    CellComplex,
    Cluster,
    Topology,
    Dictionary,
    Vector,
    Matrix,
    Grid,
    Graph,
    Mesh,
    Count
};

inline constexpr int kClassCount = static_cast<int>(ClassId::Count);

struct MethodDef;  // method.h

// Methods shared by several classes (a family) stand in a method table as one
// item among the single methods; the table lists them in place.
struct MethodGroup {
    std::vector<MethodDef> defs;
    MethodGroup(MethodDef def);               // NOLINT: a single method is a group of one
    MethodGroup(std::vector<MethodDef> defs); // NOLINT: a family
};

struct MethodList : std::vector<MethodDef> {
    MethodList() = default;
    MethodList(std::initializer_list<MethodGroup> groups);
};

// What a class file declares; module start-up turns it into a type object.
struct ClassSpec {
    const char* name;        // "Vertex"
    const char* doc;         // class docstring, or nullptr for none
    int basicsize;           // object size
    newfunc tp_new;          // nullptr: "No constructor defined for <name>"
    reprfunc repr;           // nullptr: the default repr
    destructor dealloc;      // nullptr: plain free
    MethodList methods;
};

// One function per class file, each returning its class's spec.
const ClassSpec& vertex_class();
const ClassSpec& edge_class();
const ClassSpec& wire_class();
const ClassSpec& face_class();
const ClassSpec& shell_class();
const ClassSpec& cell_class();
const ClassSpec& cell_complex_class();
const ClassSpec& cluster_class();
const ClassSpec& topology_class();
const ClassSpec& dictionary_class();
const ClassSpec& vector_class();
const ClassSpec& matrix_class();
const ClassSpec& grid_class();
const ClassSpec& graph_class();
const ClassSpec& mesh_class();

// Type objects, created once at import and kept for the life of the process.
extern PyTypeObject* g_types[kClassCount];
inline PyTypeObject* type_of(ClassId id) noexcept { return g_types[static_cast<int>(id)]; }

// Creates the type object of a spec ("builtins.<name>").
PyTypeObject* create_type(const ClassSpec& spec);

// An entity object: a handle into the store and nothing else.
struct EntityObject {
    PyObject_HEAD
    TopologyId id;
    std::uint32_t index;
};

inline ClassId class_of_kind(TopologyKind k) noexcept { return static_cast<ClassId>(static_cast<int>(k)); }

// A new object of the kind's class holding the handle (no store access).
PyObject* make_entity(TopologyKind kind, TopologyId id, std::uint32_t index);
inline PyObject* handle_to_object(const AnyHandle& h) { return make_entity(h.kind, h.id, h.index); }

// The handle of any entity object; none for anything else.
std::optional<AnyHandle> entity_handle(PyObject* o) noexcept;
// The handle of any entity object; ValueError for anything else.
AnyHandle any_to_handle(PyObject* o);

// True when `o` is an object of the class (or a subclass).
inline bool is_instance(PyObject* o, ClassId id) noexcept {
    PyTypeObject* t = type_of(id);
    return Py_IS_TYPE(o, t) || PyObject_TypeCheck(o, t);
}

}  // namespace vf::py

// The fifteen Python classes: their identifiers in registration order, the
// function of each class file that returns its spec, and their type objects.
#pragma once

#include "binding/classes.h"
#include "binding/py.h"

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

// True when `o` is an object of the class (or a subclass).
inline bool is_instance(PyObject* o, ClassId id) noexcept { return is_instance(o, type_of(id)); }

// Creates the classes not made yet, in registration order, and tells the
// binding which are the entity kinds' and the Dictionary's. False with an
// exception set when one fails.
bool create_classes();

// The Python name of a class ("CellComplex").
const char* class_name(ClassId id);

}  // namespace vf::py

/*
 * Builds the Python type objects from the class specs and keeps them in a table indexed by
 * ClassId. create_classes walks the specs in that order, stores each new type, then hands the
 * entity, dictionary and graph types to the binding. type_of reads the same table, so it gives
 * null for a class until create_classes has made it.
 */
#include "lib/class_registry.h"

#include "binding/call_boundary.h"
#include "binding/dictionary_object.h"
#include "binding/entity_object.h"
#include "binding/graph_object.h"

namespace vf::py {

PyTypeObject* g_types[kClassCount] = {};

namespace {

using SpecFn = const ClassSpec& (*)();
// Has to follow the order of ClassId, because one index serves both this table and g_types.
constexpr SpecFn kSpecs[kClassCount] = {
    vertex_class,   edge_class,       wire_class,   face_class,   shell_class,
    cell_class,     cell_complex_class, cluster_class, topology_class, dictionary_class,
    vector_class,   matrix_class,     grid_class,   graph_class,  mesh_class,
};

}  // namespace

bool create_classes() {
    for (int i = 0; i < kClassCount; ++i) {
        // Types made before a failure are kept, so a second call carries on where the first one
        // stopped.
        if (g_types[i]) continue;
        const ClassSpec* spec = nullptr;
        try {
            spec = &kSpecs[i]();
        } catch (...) {
            set_python_error_from_current_exception();
            return false;
        }
        g_types[i] = create_type(*spec);
        if (!g_types[i]) return false;
        // The cast holds because the entity kinds come first in ClassId, in tag order.
        if (i < kKindCount) register_entity_type(static_cast<TopologyKind>(i), g_types[i]);
    }
    register_dictionary_type(type_of(ClassId::Dictionary));
    register_graph_type(type_of(ClassId::Graph));
    return true;
}

// Every spec was built by create_classes, so this reads a finished static.
const char* class_name(ClassId id) { return kSpecs[static_cast<int>(id)]().name; }

}  // namespace vf::py

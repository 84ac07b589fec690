#include "graph_object.h"

#include <new>

#include "convert.h"

namespace vf::py {
namespace {
PyTypeObject* g_graph_type = nullptr;
}  // namespace

void register_graph_type(PyTypeObject* type) noexcept { g_graph_type = type; }
PyTypeObject* graph_type() noexcept { return g_graph_type; }

GraphClusters From<GraphClusters>::convert(PyObject* o, bool) {
    if (!is_instance(o, graph_type())) cannot_convert(o, "Graph");
    return reinterpret_cast<GraphObject*>(o)->graph;
}

PyObject* to_py(const GraphClusters& g) {
    auto* o = static_cast<GraphObject*>(PyObject_Malloc(sizeof(GraphObject)));
    if (!o) throw std::bad_alloc();
    PyObject_Init(reinterpret_cast<PyObject*>(o), graph_type());  // takes a reference to the heap type
    o->graph = g;
    return reinterpret_cast<PyObject*>(o);
}

}  // namespace vf::py

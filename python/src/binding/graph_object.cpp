#include "graph_object.h"

#include <new>

#include "convert.h"

namespace vf::py {

GraphClusters From<GraphClusters>::convert(PyObject* o, bool) {
    if (!is_instance(o, ClassId::Graph)) cannot_convert(o, "Graph");
    return reinterpret_cast<GraphObject*>(o)->graph;
}

PyObject* to_py(const GraphClusters& g) {
    auto* o = static_cast<GraphObject*>(PyObject_Malloc(sizeof(GraphObject)));
    if (!o) throw std::bad_alloc();
    PyObject_Init(reinterpret_cast<PyObject*>(o), type_of(ClassId::Graph));  // takes a reference to the heap type
    o->graph = g;
    return reinterpret_cast<PyObject*>(o);
}

}  // namespace vf::py

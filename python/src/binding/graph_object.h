// The layout of Graph objects: the handles of a graph's two clusters and
// nothing else. The library registers the class at start-up.
#pragma once

#include "graph/graph_clusters.h"
#include "py.h"

namespace vf::py {

struct GraphObject {
    PyObject_HEAD
    GraphClusters graph;
};

void register_graph_type(PyTypeObject* type) noexcept;
PyTypeObject* graph_type() noexcept;

}  // namespace vf::py

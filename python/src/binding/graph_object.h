// The layout of Graph objects: the handles of a graph's two clusters and
// nothing else. The library registers the class at start-up.
#pragma once

#include <span>

#include "graph/graph_clusters.h"
#include "py.h"

namespace vf::py {

struct GraphObject {
    PyObject_HEAD
    GraphClusters graph;
};

void register_graph_type(PyTypeObject* type) noexcept;
PyTypeObject* graph_type() noexcept;

// Called in the handler of a stale-handle refusal met by a body that took the
// graphs `graphs`: a graph whose cluster is stale (kept across clear_store) is
// refused as a Graph, in the text the other kinds' refusals have ("Graph
// handle is stale or foreign (index 0, id 12)", of its stale cluster), since
// the clusters are no object of the caller's; any other refusal goes on.
[[noreturn]] void rethrow_naming_stale_graph(std::span<const GraphClusters> graphs);

}  // namespace vf::py

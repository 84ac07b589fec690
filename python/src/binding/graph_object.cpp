/*
 * Wraps a graph's pair of cluster handles in a Python object, reads the pair back from an
 * argument, and rewords stale-handle errors so that they speak of the graph. The type must be
 * registered before objects are made or converted.
 */
#include "graph_object.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "convert.h"
#include "store_access.h"
#include "topology/views.h"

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

// Must be called from inside a catch handler, since the bare throw below passes on the exception
// being handled when each cluster is still held.
void rethrow_naming_stale_graph(std::span<const GraphClusters> graphs) {
    const std::optional<ClusterHandle> stale = reading_store([&](const TopologyStore& s) -> std::optional<ClusterHandle> {
        const ReadView<TopologyKind::Cluster> view(s);
        for (const GraphClusters& g : graphs)
            for (const ClusterHandle h : {g.vertices, g.edges})
                if (!view.holds(h)) return h;
        return std::nullopt;
    });
    if (!stale) throw;
    // The cluster's own error text is built first, then its leading kind name is cut off by length
    // and replaced with "Graph", which keeps the index and id.
    const std::string text = StaleHandleError(TopologyKind::Cluster, stale->id, stale->index).what();
    value_error("Graph" + text.substr(std::strlen(kind_name(TopologyKind::Cluster))));
}

PyObject* to_py(const GraphClusters& g) {
    auto* o = static_cast<GraphObject*>(PyObject_Malloc(sizeof(GraphObject)));
    if (!o) throw std::bad_alloc();
    PyObject_Init(reinterpret_cast<PyObject*>(o), graph_type());  // takes a reference to the heap type
    o->graph = g;
    return reinterpret_cast<PyObject*>(o);
}

}  // namespace vf::py

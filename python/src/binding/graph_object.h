// The layout of Graph objects: the handles of a graph's two clusters and
// nothing else.
#pragma once

#include "graph/graph_clusters.h"
#include "py.h"

namespace vf::py {

struct GraphObject {
    PyObject_HEAD
    GraphClusters graph;
};

}  // namespace vf::py

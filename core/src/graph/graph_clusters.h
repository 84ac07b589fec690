// A graph as the store holds it: the cluster of its vertices and the cluster
// of its edges. Copied freely; owns nothing.
#pragma once

#include "topology/types.h"

namespace vf {

struct GraphClusters {
    ClusterHandle vertices;
    ClusterHandle edges;
};

}  // namespace vf

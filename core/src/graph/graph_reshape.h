// A graph rebuilt at new positions: one new vertex per graph vertex at the
// position a layout gives it, and one new edge per adjacent pair, made from its
// lower-numbered end. The graph given is never moved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graph/graph_clusters.h"
#include "topology/store.h"

namespace vf::GraphUtil {

// Spring layouts take at most this many iterations, and at most
// kMaxSpringPairVisits pair visits (iterations * n * (n - 1) / 2, about a
// minute of work), and a k from kMinSpringK to kMaxSpringK: within those the
// forces stay finite, so no position becomes NaN.
inline constexpr std::uint64_t kMaxSpringIterations = 100'000;
inline constexpr double kMaxSpringPairVisits = 1e10;
inline constexpr double kMinSpringK = 1e-100;
inline constexpr double kMaxSpringK = 1e100;

// `shape` (ASCII letters compared without case): "spring 3d" / "spring3d",
// "circular" / "circle", "grid", "tree" / "tree 2d" / "tree2d", anything else
// the 2D spring layout. `k` defaults to 0.1 and `iterations` to 50; the tree
// grows from the first graph vertex within the tolerance of `root` (else the
// first graph vertex). A graph without vertices gives an empty graph whatever
// the shape.
GraphClusters reshape(TopologyStore& s, GraphClusters g, const std::string& shape, std::optional<double> k,
                      std::optional<std::uint64_t> iterations, std::optional<VertexHandle> root, double tolerance);

}  // namespace vf::GraphUtil

// Vertex positions for drawing a graph: force-directed spring layouts in two
// and three dimensions, a circle, a grid and a breadth-first tree. Plain
// computations over an adjacency; every layout takes at least one vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/adjacency.h"
#include "utilities/point3.h"

namespace vf::graph {

// Vertex i at angle 2*pi*i/n on the unit circle in z = 0, counter-clockwise
// from (1, 0, 0).
std::vector<Point3> circular_layout(std::size_t n);
// ceil(sqrt(n)) columns: vertex i at (i mod c, -(i div c), 0).
std::vector<Point3> grid_layout(std::size_t n);
// Breadth-first levels from `root`, level d on y = -d, each level centred on
// x = 0 with spacing 2/m for m vertices; unreached vertices at the origin.
std::vector<Point3> tree_layout(const Adjacency& a, std::uint32_t root);
// Fruchterman-Reingold without cooling from the circular layout: pairwise
// repulsion K^2/d, attraction d^2/K along each adjacency entry, each move cut
// to length 0.1; K = k * sqrt(1/n). Every force of an iteration reads the
// positions at its start.
std::vector<Point3> spring_layout_2d(const Adjacency& a, std::uint64_t iterations, double k);
// The same in space from a spiral over the unit sphere, with K = k.
std::vector<Point3> spring_layout_3d(const Adjacency& a, std::uint64_t iterations, double k);

}  // namespace vf::graph

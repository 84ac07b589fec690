// The geometry a plot of an entity draws, copied out of the store: its points,
// its edges as segments and its faces' triangles, in the order of gathering.
// Nothing of the store is kept, so a plotting library can run afterwards with
// no lock held.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "topology/store.h"

namespace vf {

struct PlotGeometry {
    std::vector<Point3> points;
    std::vector<std::pair<Point3, Point3>> segments;  // (start, end) as recorded in each edge
    std::vector<std::array<Point3, 3>> triangles;
};

namespace PlotGather {

// Whether gather() draws entities of this kind: vertex to cell.
constexpr bool drawable(TopologyKind k) noexcept { return k <= TopologyKind::Cell; }

// A vertex gives its point; an edge its two ends and one segment; a wire each
// edge's ends and segment in edge order; a face one segment per edge of
// Face::edges, then one point per vertex of Face::vertices, then the corners
// of each triangle of its triangulation; a shell and a cell each of their faces
// in order (what faces share is gathered once per face). Other kinds are
// refused with a KernelError.
PlotGeometry gather(const TopologyStore& s, AnyHandle h);

// The points kept in order: a point is dropped when a point already kept lies
// closer than `tolerance` on each of the three axes (strictly); points with a
// coordinate that is not finite are always kept. Looks only at kept points in
// the neighbouring cells of a grid, so the cost stays linear for spread points.
std::vector<Point3> distinct_points(const std::vector<Point3>& points, double tolerance = 1e-9);

}  // namespace PlotGather
}  // namespace vf

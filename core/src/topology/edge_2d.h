// Edges as segments in the XY plane: line equations, offsets, flattening, and
// edges cut or extended at the line of another edge. Computed in x and y; z
// is carried along as each function says. The crossing of two edges
// (intersect_2d) is in edge.h.
#pragma once

#include <optional>

#include "topology/store.h"

namespace vf::Edge {

// a*x + b*y + c = 0, divided by the edge's XY length; (a, b) is the unit normal
// on the right of the direction. All zeros when that length is at most 1e-10
// or not finite.
struct LineEquation {
    double a, b, c;
};
LineEquation equation_2d(const TopologyStore& s, EdgeHandle e);

// Two new vertices moved by `offset` along the edge's XY normal (left of the
// direction for a positive offset), z kept, and the edge between them.
EdgeHandle offset_2d(TopologyStore& s, EdgeHandle e, double offset);
// Two new vertices at the ends' (x, y, 0) and the edge between them.
EdgeHandle align_2d(TopologyStore& s, EdgeHandle e);

// The following make one new vertex and the edge to it from the existing start
// vertex of `e`, or nothing (none) when the lines are parallel within the
// tolerance, exactly parallel, or meet at a point that is not finite.
// At the crossing of the two segments (intersect_2d): the end of `e` is cut away.
std::optional<EdgeHandle> trim_by_edge(TopologyStore& s, EdgeHandle e, EdgeHandle cutter, double tolerance);
// At the crossing of the two infinite lines, wherever it lies on either.
std::optional<EdgeHandle> extend_to_edge(TopologyStore& s, EdgeHandle e, EdgeHandle other, double tolerance);

}  // namespace vf::Edge

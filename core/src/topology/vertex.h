#pragma once

#include <vector>

#include "topology/store.h"
#include "topology/views.h"

namespace vf::Vertex {

Point3 point(const TopologyStore& s, VertexHandle v);
// One coordinate (&VertexRecord::x, ::y or ::z), read inline: the Python
// layer's X(), Y() and Z() are one short call each.
template <double VertexRecord::*Axis>
double coordinate(const TopologyStore& s, VertexHandle v) {
    return read_record(s, v, [](const VertexRecord& r) { return r.*Axis; });
}
std::vector<EdgeHandle> edges(const TopologyStore& s, VertexHandle v);
// The other end of each edge in the vertex's edge list, in that order, repeats kept.
std::vector<VertexHandle> adjacent_vertices(const TopologyStore& s, VertexHandle v);
// Coordinates of several vertices, in list order, under one hold of the vertices lock.
std::vector<Point3> points(const TopologyStore& s, const std::vector<VertexHandle>& vertices);
// |a - b| as sqrt((dx*dx + dy*dy) + dz*dz); both records are read under one
// hold of the vertices lock, a's first.
double distance(const TopologyStore& s, VertexHandle a, VertexHandle b);

}  // namespace vf::Vertex

#include "edge.h"

#include "vertex.h"

namespace vf::Edge {

std::pair<VertexHandle, VertexHandle> vertices(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return std::make_pair(r.start, r.end); });
}

VertexHandle start_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).first; }
VertexHandle end_vertex(const TopologyStore& s, EdgeHandle e) { return vertices(s, e).second; }
Point3 start_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, start_vertex(s, e)); }
Point3 end_point(const TopologyStore& s, EdgeHandle e) { return Vertex::point(s, end_vertex(s, e)); }

std::vector<WireHandle> wires(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.wires.to_vector(); });
}

std::vector<FaceHandle> faces(const TopologyStore& s, EdgeHandle e) {
    return read_record(s, e, [](const EdgeRecord& r) { return r.faces.to_vector(); });
}

}  // namespace vf::Edge

namespace vf::Edge {

bool is_collinear(const TopologyStore& s, EdgeHandle, EdgeHandle, double) { throw KernelError("not implemented"); }
std::optional<Point3> intersect_2d(const TopologyStore& s, EdgeHandle, EdgeHandle, double) { throw KernelError("not implemented"); }
Point3 closest_point(const TopologyStore& s, EdgeHandle, Point3) { throw KernelError("not implemented"); }
std::vector<EdgeHandle> adjacent_edges(const TopologyStore& s, EdgeHandle) { throw KernelError("not implemented"); }
EdgeHandle by_origin_direction_length(TopologyStore&, Point3, Point3, double) { throw KernelError("not implemented"); }

}  // namespace vf::Edge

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

#include "edge.h"

#include <cmath>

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

double length(const TopologyStore& s, EdgeHandle e) {
    Point3 a = start_point(s, e), b = end_point(s, e);
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

std::vector<VertexHandle> shared_vertices(const TopologyStore& s, EdgeHandle a, EdgeHandle b) {
    auto [s1, e1] = vertices(s, a);
    auto [s2, e2] = vertices(s, b);
    std::vector<VertexHandle> out;
    if (s1 == s2 || s1 == e2) out.push_back(s1);
    // A loop edge (start == end) must not name its vertex twice.
    if ((e1 == s2 || e1 == e2) && !(out.size() == 1 && out[0] == e1)) out.push_back(e1);
    return out;
}

}  // namespace vf::Edge

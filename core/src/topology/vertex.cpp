#include "topology/vertex.h"

#include "utilities/vec3.h"

namespace vf::Vertex {

Point3 point(const TopologyStore& s, VertexHandle v) {
    return read_record(s, v, [](const VertexRecord& r) { return Point3{r.x, r.y, r.z}; });
}

std::vector<EdgeHandle> edges(const TopologyStore& s, VertexHandle v) {
    return read_record(s, v, [](const VertexRecord& r) { return r.edges.to_vector(); });
}

std::vector<VertexHandle> adjacent_vertices(const TopologyStore& s, VertexHandle v) {
    std::vector<EdgeHandle> list = edges(s, v);
    std::vector<VertexHandle> out;
    out.reserve(list.size());
    ReadGuard guard(s.edges.lock);
    for (EdgeHandle e : list) {
        const EdgeRecord& r = s.edges.at(e);
        if (r.start == v) out.push_back(r.end);
        else if (r.end == v) out.push_back(r.start);
    }
    return out;
}

std::vector<Point3> points(const TopologyStore& s, const std::vector<VertexHandle>& vertices) {
    std::vector<Point3> out;
    out.reserve(vertices.size());
    ReadGuard guard(s.vertices.lock);
    for (VertexHandle v : vertices) {
        const VertexRecord& r = s.vertices.at(v);
        out.push_back({r.x, r.y, r.z});
    }
    return out;
}

double distance(const TopologyStore& s, VertexHandle a, VertexHandle b) {
    Point3 pa, pb;
    {
        ReadGuard guard(s.vertices.lock);
        const VertexRecord& ra = s.vertices.at(a);
        const VertexRecord& rb = s.vertices.at(b);
        pa = {ra.x, ra.y, ra.z};
        pb = {rb.x, rb.y, rb.z};
    }
    return vec::distance(pa, pb);
}

}  // namespace vf::Vertex

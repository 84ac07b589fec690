/*
 * Answers queries about vertices from their records, read under shared table locks, and returns
 * copies that stay usable once the locks are released. Queries over several records hold one view
 * throughout, so that their values belong to the same state of the tables.
 */
#include "topology/vertex.h"

#include "topology/views.h"
#include "utilities/vec3.h"

namespace vf::Vertex {

Point3 point(const TopologyStore& s, VertexHandle v) {
    return read_record(s, v, [](const VertexRecord& r) { return Point3{r.x, r.y, r.z}; });
}

std::vector<EdgeHandle> edges(const TopologyStore& s, VertexHandle v) {
    return read_record(s, v, [](const VertexRecord& r) { return r.edges.to_vector(); });
}

std::vector<VertexHandle> adjacent_vertices(const TopologyStore& s, VertexHandle v) {
    ReadView<TopologyKind::Edge, TopologyKind::Vertex> view(s);
    const auto& list = view.at(v).edges;
    std::vector<VertexHandle> out;
    out.reserve(list.size());
    for (EdgeHandle e : list) {
        const EdgeRecord& r = view.at(e);
        // An edge from v to itself matches here and adds v once; the else keeps it from being
        // added twice.
        if (r.start == v) out.push_back(r.end);
        else if (r.end == v) out.push_back(r.start);
    }
    return out;
}

std::vector<Point3> points(const TopologyStore& s, const std::vector<VertexHandle>& vertices) {
    std::vector<Point3> out;
    out.reserve(vertices.size());
    ReadView<TopologyKind::Vertex> view(s);
    for (VertexHandle v : vertices) out.push_back(view.point(v));
    return out;
}

double distance(const TopologyStore& s, VertexHandle a, VertexHandle b) {
    // Declared outside the block so that the lock is released before the distance is computed.
    Point3 pa, pb;
    {
        ReadView<TopologyKind::Vertex> view(s);
        pa = view.point(a);
        pb = view.point(b);
    }
    return vec::distance(pa, pb);
}

}  // namespace vf::Vertex

#include "wire.h"

#include "edge.h"

namespace vf::Wire {

WireHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices, bool closed) {
    const std::size_t n = vertices.size();
    if (n < 2) throw KernelError("Wire requires at least 2 vertices");
    {
        // Refuse a stale vertex before any edge is made (one hold for the list).
        ReadGuard guard(s.vertices.lock);
        for (VertexHandle v : vertices) s.vertices.at(v);
    }
    if (n == 2) closed = false;
    std::vector<EdgeHandle> edge_list;
    edge_list.reserve(n);
    for (std::size_t i = 0; i + 1 < n; ++i) edge_list.push_back(s.add_edge(vertices[i], vertices[i + 1]));
    if (closed) edge_list.push_back(s.add_edge(vertices[n - 1], vertices[0]));
    // A shared edge keeps the direction it was made with: walked forward only
    // when it starts at the earlier vertex of its pair.
    std::vector<bool> flags(edge_list.size());
    {
        ReadGuard guard(s.edges.lock);
        for (std::size_t i = 0; i < edge_list.size(); ++i) flags[i] = s.edges.at(edge_list[i]).start == vertices[i];
    }
    return s.add_wire(std::move(edge_list), std::move(flags), closed);
}

WireHandle by_edges(TopologyStore& s, std::vector<EdgeHandle> edge_list) {
    const std::size_t n = edge_list.size();
    if (n == 0) return s.add_wire({}, {}, false);
    if (n == 1) return s.add_wire(std::move(edge_list), {true}, false);
    std::vector<std::pair<VertexHandle, VertexHandle>> ends;
    ends.reserve(n);
    for (EdgeHandle e : edge_list) ends.push_back(Edge::vertices(s, e));
    std::vector<bool> flags(n);
    flags[0] = ends[0].second == ends[1].first || ends[0].second == ends[1].second;
    VertexHandle joint = flags[0] ? ends[0].second : ends[0].first;
    for (std::size_t i = 1; i < n; ++i) {
        flags[i] = ends[i].first == joint;
        joint = flags[i] ? ends[i].second : ends[i].first;
    }
    VertexHandle first = flags[0] ? ends[0].first : ends[0].second;
    VertexHandle last = flags[n - 1] ? ends[n - 1].second : ends[n - 1].first;
    return s.add_wire(std::move(edge_list), std::move(flags), first == last);
}

WireHandle reverse(TopologyStore& s, WireHandle w) {
    std::vector<EdgeHandle> edge_list;
    std::vector<bool> flags;
    bool closed = false;
    read_record(s, w, [&](const WireRecord& r) {
        edge_list.assign(r.edges.rbegin(), r.edges.rend());
        flags.reserve(r.orientations.size());
        for (auto it = r.orientations.rbegin(); it != r.orientations.rend(); ++it) flags.push_back(!*it);
        closed = r.closed;
        return 0;
    });
    return s.add_wire(std::move(edge_list), std::move(flags), closed);
}

std::vector<EdgeHandle> edges(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.edges; });
}

std::vector<bool> orientations(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.orientations; });
}

bool is_closed(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.closed; });
}

std::vector<VertexHandle> vertices(const TopologyStore& s, WireHandle w) {
    ReadGuard wire_guard(s.wires.lock);
    const WireRecord& r = s.wires.at(w);
    const std::size_t n = r.edges.size();
    std::vector<VertexHandle> out;
    if (n == 0) return out;
    out.reserve(n + 1);
    // One hold of the edges lock for the whole walk (wires before edges).
    ReadGuard edge_guard(s.edges.lock);
    for (std::size_t i = 0; i < n; ++i) {
        const EdgeRecord& e = s.edges.at(r.edges[i]);
        bool forward = i < r.orientations.size() ? r.orientations[i] : true;
        out.push_back(forward ? e.start : e.end);
    }
    if (!r.closed) {
        const EdgeRecord& e = s.edges.at(r.edges[n - 1]);
        bool forward = r.orientations.empty() ? true : r.orientations.back();
        out.push_back(forward ? e.end : e.start);
    }
    return out;
}

std::vector<FaceHandle> faces(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.faces.to_vector(); });
}

bool is_manifold(const TopologyStore& s, WireHandle w) {
    ReadGuard wire_guard(s.wires.lock);
    const WireRecord& r = s.wires.at(w);
    const std::size_t n = r.edges.size();
    if (n < 2) return false;
    ReadGuard edge_guard(s.edges.lock);  // wires before edges, as in vertices()
    auto walked = [&](std::size_t i) {
        const EdgeRecord& e = s.edges.at(r.edges[i]);
        bool forward = i < r.orientations.size() ? r.orientations[i] : true;
        return forward ? std::make_pair(e.start, e.end) : std::make_pair(e.end, e.start);
    };
    auto [first_entry, reached] = walked(0);
    for (std::size_t i = 1; i < n; ++i) {
        auto [entry, exit] = walked(i);
        if (!(entry == reached)) return false;
        reached = exit;
    }
    return !r.closed || reached == first_entry;
}

}  // namespace vf::Wire

#include "topology/store.h"

#include <cstdio>
#include <limits>
#include <string>

namespace vf {

std::atomic<TopologyId> NEXT_ID{1};

const char* kind_name(TopologyKind kind) noexcept {
    static const char* const names[] = {"Vertex", "Edge", "Wire", "Face", "Shell", "Cell", "CellComplex", "Cluster"};
    auto i = static_cast<unsigned>(kind);
    return i < 8 ? names[i] : "Unknown";
}

static std::string stale_text(TopologyKind kind, TopologyId id, std::uint32_t index) {
    return std::string(kind_name(kind)) + " handle is stale or foreign (index " + std::to_string(index) + ", id " +
           std::to_string(id) + ")";
}

StaleHandleError::StaleHandleError(TopologyKind kind, TopologyId id, std::uint32_t index)
    : KernelError(stale_text(kind, id, index)) {}

template <class Record, TopologyKind K>
typename Table<Record, K>::HandleType Table<Record, K>::next_handle() const {
    // Index UINT32_MAX stays unused so that every index fits the handle type.
    if (records.size() >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(K)) + " table is full");
    return HandleType{draw_id(), static_cast<std::uint32_t>(records.size())};
}

template struct Table<VertexRecord, TopologyKind::Vertex>;
template struct Table<EdgeRecord, TopologyKind::Edge>;
template struct Table<WireRecord, TopologyKind::Wire>;
template struct Table<FaceRecord, TopologyKind::Face>;
template struct Table<ShellRecord, TopologyKind::Shell>;
template struct Table<CellRecord, TopologyKind::Cell>;
template struct Table<CellComplexRecord, TopologyKind::CellComplex>;
template struct Table<ClusterRecord, TopologyKind::Cluster>;

VertexHandle TopologyStore::add_vertex(double x, double y, double z) {
    WriteGuard guard(vertices.lock);
    VertexHandle h = vertices.next_handle();
    VertexRecord& r = vertices.records.emplace_back();
    r.id = h.id;
    r.x = x;
    r.y = y;
    r.z = z;
    return h;
}

EdgeHandle TopologyStore::append_edge(VertexHandle start, VertexHandle end) {
    // Both ends are checked before anything is appended.
    VertexRecord& a = vertices.at(start);
    VertexRecord& b = vertices.at(end);
    EdgeHandle h = edges.next_handle();
    edges.reserve_one_more();  // the link below must not fail half-way
    EdgeRecord& r = edges.records.emplace_back();
    r.id = h.id;
    r.start = start;
    r.end = end;
    // A new edge is in no list yet: only a loop must not be listed twice.
    a.edges.push_back(h);
    if (&b != &a) b.edges.push_back(h);
    return h;
}

bool TopologyStore::same_ends(EdgeHandle e, VertexHandle start, VertexHandle end) const {
    if (!edges.holds(e)) return false;
    const EdgeRecord& r = edges.records[e.index];
    return (r.start == start && r.end == end) || (r.start == end && r.end == start);
}

EdgeHandle TopologyStore::add_edge_no_share(VertexHandle start, VertexHandle end) {
    WriteGuard edge_guard(edges.lock);
    WriteGuard vertex_guard(vertices.lock);
    return append_edge(start, end);
}

EdgeHandle TopologyStore::add_edge(VertexHandle start, VertexHandle end) {
    {
        // Validate first: a stale handle must never reach another pair's edge.
        ReadGuard guard(vertices.lock);
        vertices.at(start);
        vertices.at(end);
    }
    const std::uint64_t key = vertex_pair_key(start.index, end.index);
    const bool check_ends = edges_rewired.load(std::memory_order_acquire);
    auto ends_match = [&](EdgeHandle e) {
        ReadGuard guard(edges.lock);
        return same_ends(e, start, end);
    };
    {
        std::optional<EdgeHandle> hit;
        {
            ReadGuard guard(edge_map_lock);
            if (const EdgeHandle* found = edge_map.find(key)) hit = *found;
        }
        if (hit && (!check_ends || ends_match(*hit))) return *hit;
    }
    WriteGuard guard(edge_map_lock);
    if (const EdgeHandle* found = edge_map.find(key)) {
        if (!check_ends || ends_match(*found)) return *found;
    }
    EdgeHandle h = add_edge_no_share(start, end);
    edge_map.insert_or_assign(key, h);
    return h;
}

namespace {

// Visits each handle of a list, or an outer handle and then the inner ones.
template <class List>
auto each_of(const List& list) {
    return [&list](auto&& f) {
        for (auto h : list) f(h);
    };
}
template <class H>
auto outer_then_inner(H outer, const std::vector<H>& inner) {
    return [outer, &inner](auto&& f) {
        f(outer);
        for (H h : inner) f(h);
    };
}

// The first linking step of a writer whose caller holds `parents` exclusively:
// checks every child `each` visits, draws the new record's handle, makes room
// for the record (so that the append after the links cannot fail) and adds the
// handle to each child's `parent_list`, repeats kept.
template <class ParentTable, class ChildTable, class Each, class ParentList>
typename ParentTable::HandleType link_children(ParentTable& parents, ChildTable& children, Each each,
                                               ParentList parent_list) {
    WriteGuard child_guard(children.lock);
    each([&](auto c) { children.at(c); });
    const auto h = parents.next_handle();
    parents.reserve_one_more();
    each([&](auto c) { (children.records[c.index].*parent_list).push_back(h); });
    return h;
}

// The second step of the writers of faces and cells: `h` joins, once, the
// `parent_list` of every grandchild in the `grandchild_list` of each child
// (the edges of a face's wires, the faces of a cell's shells).
template <class ChildTable, class GrandchildTable, class Each, class GrandchildList, class ParentList, class H>
void link_grandchildren(const ChildTable& children, GrandchildTable& grandchildren, Each each,
                        GrandchildList grandchild_list, ParentList parent_list, H h) {
    ReadGuard child_guard(children.lock);
    WriteGuard grandchild_guard(grandchildren.lock);
    each([&](auto c) {
        for (auto g : children.records[c.index].*grandchild_list)
            (grandchildren.records[g.index].*parent_list).push_back_unique(h);
    });
}

}  // namespace

std::vector<EdgeHandle> TopologyStore::add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends) {
    {
        ReadGuard guard(vertices.lock);
        for (const auto& [start, end] : ends) vertices.at(start), vertices.at(end);
    }
    std::vector<EdgeHandle> out;
    out.reserve(ends.size());
    const bool check_ends = edges_rewired.load(std::memory_order_acquire);
    WriteGuard map_guard(edge_map_lock);
    WriteGuard edge_guard(edges.lock);
    WriteGuard vertex_guard(vertices.lock);
    edge_map.reserve(edge_map.size() + ends.size());
    for (const auto& [start, end] : ends) {
        const std::uint64_t key = vertex_pair_key(start.index, end.index);
        const EdgeHandle* found = edge_map.find(key);
        if (found && (!check_ends || same_ends(*found, start, end))) {
            out.push_back(*found);
            continue;
        }
        const EdgeHandle h = append_edge(start, end);
        edge_map.insert_or_assign(key, h);
        out.push_back(h);
    }
    return out;
}

WireHandle TopologyStore::add_wire(std::vector<EdgeHandle> edge_list, std::vector<bool> orientations, bool closed) {
    WriteGuard wire_guard(wires.lock);
    const WireHandle h = link_children(wires, edges, each_of(edge_list), &EdgeRecord::wires);
    WireRecord& r = wires.records.emplace_back();
    r.id = h.id;
    r.edges = std::move(edge_list);
    r.orientations = std::move(orientations);
    r.closed = closed;
    return h;
}

FaceHandle TopologyStore::add_face(WireHandle outer, std::vector<WireHandle> inner) {
    WriteGuard face_guard(faces.lock);
    const auto rings = outer_then_inner(outer, inner);
    const FaceHandle h = link_children(faces, wires, rings, &WireRecord::faces);
    link_grandchildren(wires, edges, rings, &WireRecord::edges, &EdgeRecord::faces, h);
    FaceRecord& r = faces.records.emplace_back();
    r.id = h.id;
    r.outer_wire = outer;
    r.inner_wires = std::move(inner);
    return h;
}

ShellHandle TopologyStore::add_shell(std::vector<FaceHandle> face_list, bool closed) {
    WriteGuard shell_guard(shells.lock);
    const ShellHandle h = link_children(shells, faces, each_of(face_list), &FaceRecord::shells);
    ShellRecord& r = shells.records.emplace_back();
    r.id = h.id;
    r.faces = std::move(face_list);
    r.closed = closed;
    return h;
}

CellHandle TopologyStore::add_cell(ShellHandle outer, std::vector<ShellHandle> inner) {
    WriteGuard cell_guard(cells.lock);
    const auto shell_list = outer_then_inner(outer, inner);
    const CellHandle h = link_children(cells, shells, shell_list, &ShellRecord::cells);
    link_grandchildren(shells, faces, shell_list, &ShellRecord::faces, &FaceRecord::cells, h);
    CellRecord& r = cells.records.emplace_back();
    r.id = h.id;
    r.outer_shell = outer;
    r.inner_shells = std::move(inner);
    return h;
}

CellComplexHandle TopologyStore::add_cell_complex(std::vector<CellHandle> cell_list) {
    WriteGuard complex_guard(cell_complexes.lock);
    const CellComplexHandle h = link_children(cell_complexes, cells, each_of(cell_list), &CellRecord::cell_complexes);
    CellComplexRecord& r = cell_complexes.records.emplace_back();
    r.id = h.id;
    r.cells = std::move(cell_list);
    return h;
}

ClusterHandle TopologyStore::add_cluster(std::vector<AnyHandle> members) {
    WriteGuard guard(clusters.lock);
    for (const AnyHandle& m : members) {
        // Members of a lower kind are checked under their own lock (taken after
        // the clusters lock, in the store's order); a cluster may hold clusters.
        if (m.kind == TopologyKind::Cluster) clusters.at(m.as<TopologyKind::Cluster>());
        else check(m);
    }
    ClusterHandle h = clusters.next_handle();
    ClusterRecord& r = clusters.records.emplace_back();
    r.id = h.id;
    r.members = std::move(members);
    return h;
}

void TopologyStore::check(AnyHandle h) const {
    with_typed(h, [&](auto typed) { read_record(*this, typed, [](const auto&) { return 0; }); });
}

template <class T>
static void clear_table(T& table) {
    WriteGuard guard(table.lock);
    table.records.clear();  // keeps the allocated room
}

void TopologyStore::clear() {
    clear_table(vertices);
    clear_table(edges);
    clear_table(wires);
    clear_table(faces);
    clear_table(shells);
    clear_table(cells);
    clear_table(cell_complexes);
    clear_table(clusters);
    WriteGuard guard(edge_map_lock);
    edge_map.clear();
    edges_rewired.store(false, std::memory_order_release);
}

std::array<std::size_t, kKindCount> TopologyStore::stats() const {
    ReadGuard g7(clusters.lock);
    ReadGuard g6(cell_complexes.lock);
    ReadGuard g5(cells.lock);
    ReadGuard g4(shells.lock);
    ReadGuard g3(faces.lock);
    ReadGuard g2(wires.lock);
    ReadGuard g1(edges.lock);
    ReadGuard g0(vertices.lock);
    return {vertices.records.size(), edges.records.size(),          wires.records.size(),
            faces.records.size(),    shells.records.size(),         cells.records.size(),
            cell_complexes.records.size(), clusters.records.size()};
}

}  // namespace vf

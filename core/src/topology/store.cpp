#include "topology/store.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "utilities/interrupt.h"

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

std::vector<VertexHandle> TopologyStore::add_vertices(const std::vector<Point3>& points) {
    const std::size_t n = points.size();
    std::vector<VertexHandle> out(n);
    WriteGuard guard(vertices.lock);
    const std::size_t first = vertices.records.size();
    if (n > std::numeric_limits<std::uint32_t>::max() - first) throw KernelError("Vertex table is full");
    vertices.records.reserve(first + n);
    // Identifiers in one block: what n calls of add_vertex give a lone thread.
    const TopologyId id0 = NEXT_ID.fetch_add(n, std::memory_order_relaxed);
    constexpr std::size_t kStep = std::size_t{1} << 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kStep == 0) {
            // The room ahead is mapped a step at a time, so that a stop is
            // noticed between steps; the records so far are whole, and the
            // caller removes them.
            interrupt::poll();
            vertices.records.prefault(first + std::min(n, i + kStep));
        }
        VertexRecord& r = vertices.records.emplace_back();
        r.id = id0 + i;
        r.x = points[i].x;
        r.y = points[i].y;
        r.z = points[i].z;
        out[i] = VertexHandle{r.id, static_cast<std::uint32_t>(first + i)};
    }
    return out;
}

void TopologyStore::link_edge(EdgeHandle h, bool share) {
    EdgeRecord& r = edges.records[h.index];
    const std::uint32_t lo = std::min(r.start.index, r.end.index);
    // The new edge takes the next place in the lower vertex's list: within
    // the scanned places, or filed in crowded_edges (room made first, so
    // that the links cannot be left half made).
    const bool crowded = share && vertices.records[lo].edges.size() >= kShareScan;
    if (crowded) crowded_edges.reserve(crowded_edges.size() + 1);
    // A new edge is in no list yet; only an edge from a vertex to itself
    // would otherwise be listed twice.
    vertices.records[r.start.index].edges.push_back(h);
    if (r.end.index != r.start.index) vertices.records[r.end.index].edges.push_back(h);
    if (!share) return;
    r.share_key = vertex_pair_key(r.start.index, r.end.index);
    if (crowded) crowded_edges.insert_or_assign(r.share_key, h);
}

EdgeHandle TopologyStore::append_edge(VertexHandle a, VertexHandle b, bool share) {
    const EdgeHandle h = edges.next_handle();
    edges.reserve_one_more();  // the links below must not fail half-way
    EdgeRecord& r = edges.records.emplace_back();
    r.id = h.id;
    r.start = a;
    r.end = b;
    link_edge(h, share);
    return h;
}

std::optional<EdgeHandle> TopologyStore::find_shared_edge(VertexHandle a, VertexHandle b) const {
    const std::uint64_t key = vertex_pair_key(a.index, b.index);
    const auto& list = vertices.records[std::min(a.index, b.index)].edges;
    // The latest registration for the pair, as a map from pairs would keep
    // it: a filed one is later than every scanned one.
    std::optional<EdgeHandle> found;
    if (list.size() > kShareScan) {
        if (const EdgeHandle* e = crowded_edges.find(key)) found = *e;
    }
    for (std::uint32_t i = std::min(list.size(), kShareScan); !found && i-- > 0;)
        if (edges.records[list[i].index].share_key == key) found = list[i];
    if (found && edges_rewired.load(std::memory_order_acquire)) {
        const EdgeRecord& r = edges.records[found->index];
        if (!((r.start == a && r.end == b) || (r.start == b && r.end == a))) return std::nullopt;
    }
    return found;
}

EdgeHandle TopologyStore::shared_edge(VertexHandle a, VertexHandle b) {
    if (const std::optional<EdgeHandle> e = find_shared_edge(a, b)) return *e;
    return append_edge(a, b, true);
}

EdgeHandle TopologyStore::add_edge_no_share(VertexHandle start, VertexHandle end) {
    WriteGuard edge_guard(edges.lock);
    WriteGuard vertex_guard(vertices.lock);
    // Both ends are checked before anything is appended.
    vertices.at(start);
    vertices.at(end);
    return append_edge(start, end, false);
}

EdgeHandle TopologyStore::add_edge(VertexHandle start, VertexHandle end) {
    {
        ReadGuard edge_guard(edges.lock);
        ReadGuard vertex_guard(vertices.lock);
        // Checked first: a stale handle must never reach another pair's edge.
        vertices.at(start);
        vertices.at(end);
        if (const std::optional<EdgeHandle> e = find_shared_edge(start, end)) return *e;
    }
    // Looked up again under the exclusive hold: another thread may have made
    // the edge in between, and one pair never gets two edges.
    WriteGuard edge_guard(edges.lock);
    WriteGuard vertex_guard(vertices.lock);
    vertices.at(start);
    vertices.at(end);
    return shared_edge(start, end);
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

std::vector<EdgeHandle> TopologyStore::add_edges(const std::vector<std::pair<VertexHandle, VertexHandle>>& ends,
                                                std::vector<bool>* forward) {
    std::vector<EdgeHandle> out(ends.size());
    if (forward) forward->assign(ends.size(), false);
    WriteGuard edge_guard(edges.lock);
    WriteGuard vertex_guard(vertices.lock);
    for (const auto& [start, end] : ends) vertices.at(start), vertices.at(end);  // refused before any edge is made
    for (std::size_t i = 0; i < ends.size(); ++i) {
        interrupt::poll_every(i);
        out[i] = shared_edge(ends[i].first, ends[i].second);
        // Read while the record is at hand: a second pass over a million edges
        // would miss the cache on each.
        if (forward) (*forward)[i] = edges.records[out[i].index].start == ends[i].first;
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

void TopologyStore::reserve(const RecordCounts& more) {
    bool failed = false;
    auto room = [&](auto& table, std::size_t n) {
        if (failed || n == 0) return;
        WriteGuard guard(table.lock);
        try {
            table.records.reserve_or_undo(table.records.size() + n);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    // Largest tables first: a call that cannot have its vertices takes no other room.
    room(vertices, more[0]);
    room(edges, more[1]);
    room(wires, more[2]);
    room(faces, more[3]);
    room(shells, more[4]);
    room(cells, more[5]);
    room(cell_complexes, more[6]);
    room(clusters, more[7]);
    if (!failed) return;
    auto release = [](auto& table) {
        WriteGuard guard(table.lock);
        table.records.release_unused();
    };
    release(vertices), release(edges), release(wires), release(faces);
    release(shells), release(cells), release(cell_complexes), release(clusters);
    throw std::bad_alloc();
}

namespace {

// The eight table locks, taken in the store's order (released the other way).
template <class Guard, class Store>
std::array<Guard, kKindCount> all_tables(Store& s) {
    return {Guard(s.clusters.lock), Guard(s.cell_complexes.lock), Guard(s.cells.lock), Guard(s.shells.lock),
            Guard(s.faces.lock),    Guard(s.wires.lock),          Guard(s.edges.lock), Guard(s.vertices.lock)};
}

// Where the records of `table` made from identifier `first` on begin: they
// are the table's last ones, since identifiers grow with the index.
template <class T>
std::size_t first_new(const T& table, TopologyId first) {
    std::size_t lo = 0, hi = table.records.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (table.records[mid].id < first) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Drops from the `parent_list` of each older record of `children` that `each`
// visits the entries made from identifier `first` on (newer records go whole).
template <class ChildTable, class Each, class ParentList>
void unlink_from(ChildTable& children, Each each, ParentList parent_list, TopologyId first) {
    each([&](auto c) {
        if (c.id < first && children.holds(c))
            (children.records[c.index].*parent_list).erase_if([first](auto h) { return h.id >= first; });
    });
}

// `children` drop a removed record from their `parent_list`, and their
// `grandchild_list` records drop it from theirs (a face from its wires and
// their edges, a cell from its shells and their faces).
template <class ChildTable, class GrandchildTable, class Each, class ParentList, class GrandchildList,
          class GrandparentList>
void unlink_two_levels(ChildTable& children, GrandchildTable& grandchildren, Each each, ParentList parent_list,
                       GrandchildList grandchild_list, GrandparentList grandparent_list, TopologyId first) {
    unlink_from(children, each, parent_list, first);
    each([&](auto c) {
        if (children.holds(c))
            unlink_from(grandchildren, each_of(children.records[c.index].*grandchild_list), grandparent_list, first);
    });
}

// unlink(record) for each record of `table` made from identifier `first` on,
// then those records go.
template <class T, class Unlink>
void drop_new(T& table, TopologyId first, const Unlink& unlink) {
    const std::size_t from = first_new(table, first);
    for (std::size_t i = from; i < table.records.size(); ++i) unlink(table.records[i]);
    table.records.truncate(from);
}

}  // namespace

void TopologyStore::roll_back(TopologyId first, bool release_room) {
    const auto guards = all_tables<WriteGuard>(*this);
    // Higher kinds first, so that the children a record names are still there.
    drop_new(clusters, first, [](const ClusterRecord&) {});
    drop_new(cell_complexes, first, [&](const CellComplexRecord& r) {
        unlink_from(cells, each_of(r.cells), &CellRecord::cell_complexes, first);
    });
    drop_new(cells, first, [&](const CellRecord& r) {
        unlink_two_levels(shells, faces, outer_then_inner(r.outer_shell, r.inner_shells), &ShellRecord::cells,
                          &ShellRecord::faces, &FaceRecord::cells, first);
    });
    drop_new(shells, first, [&](const ShellRecord& r) {
        unlink_from(faces, each_of(r.faces), &FaceRecord::shells, first);
    });
    drop_new(faces, first, [&](const FaceRecord& r) {
        unlink_two_levels(wires, edges, outer_then_inner(r.outer_wire, r.inner_wires), &WireRecord::faces,
                          &WireRecord::edges, &EdgeRecord::faces, first);
    });
    drop_new(wires, first, [&](const WireRecord& r) {
        unlink_from(edges, each_of(r.edges), &EdgeRecord::wires, first);
    });
    drop_new(edges, first, [&](const EdgeRecord& r) {
        unlink_from(vertices, [&r](auto&& f) { f(r.start), f(r.end); }, &VertexRecord::edges, first);
        const EdgeHandle* filed = crowded_edges.size() == 0 ? nullptr : crowded_edges.find(r.share_key);
        if (filed && filed->id == r.id) crowded_edges.erase(r.share_key);
    });
    drop_new(vertices, first, [](const VertexRecord&) {});
    if (!release_room) return;
    clusters.records.release_unused();
    cell_complexes.records.release_unused();
    cells.records.release_unused();
    shells.records.release_unused();
    faces.records.release_unused();
    wires.records.release_unused();
    edges.records.release_unused();
    vertices.records.release_unused();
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
    WriteGuard guard(edges.lock);
    crowded_edges.clear();
    edges_rewired.store(false, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_acq_rel);
}

std::array<std::size_t, kKindCount> TopologyStore::stats() const {
    const auto guards = all_tables<ReadGuard>(*this);
    return {vertices.records.size(), edges.records.size(),          wires.records.size(),
            faces.records.size(),    shells.records.size(),         cells.records.size(),
            cell_complexes.records.size(), clusters.records.size()};
}

}  // namespace vf

#include "topology/write_plan.h"

#include <limits>
#include <string>

#include "topology/store_internal.h"
#include "utilities/interrupt.h"

namespace vf {

using K = TopologyKind;

// ---- building a plan -------------------------------------------------------

namespace {

constexpr std::uint32_t kNoGiven = std::numeric_limits<std::uint32_t>::max();

template <class T, class Src>
void append(SmallVector<T, 1>& list, const Src& items) {
    for (const auto& item : items) list.push_back(item);
}

template <class L>
std::uint32_t end_of(const L& list) {
    if (list.size() >= std::numeric_limits<std::uint32_t>::max()) throw KernelError("a write plan is too large");
    return list.size();
}

}  // namespace

VertexRef WritePlan::vertex(Point3 p) {
    const auto n = end_of(vertices_);
    vertices_.push_back(p);
    order_.push_back(K::Vertex);
    return VertexRef::planned(n);
}

EdgeRef WritePlan::edge(VertexRef start, VertexRef end) {
    const auto n = end_of(edges_);
    edges_.push_back({start, end, false});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

EdgeRef WritePlan::new_shared_edge(VertexRef start, VertexRef end) {
    const auto n = end_of(edges_);
    edges_.push_back({start, end, true});
    order_.push_back(K::Edge);
    return EdgeRef::planned(n);
}

WireRef WritePlan::wire(std::span<const EdgeUse> uses, bool closed) {
    const auto n = end_of(wire_end_);
    append(uses_, uses);
    wire_end_.push_back(end_of(uses_));
    wire_closed_.push_back(closed ? 1 : 0);
    wire_given_.push_back(kNoGiven);
    order_.push_back(K::Wire);
    return WireRef::planned(n);
}

WireRef WritePlan::wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed) {
    const auto n = end_of(wire_end_);
    wire_end_.push_back(end_of(uses_));
    wire_closed_.push_back(closed ? 1 : 0);
    wire_given_.push_back(static_cast<std::uint32_t>(given_wires_.size()));
    given_wires_.push_back({std::move(edges), std::move(orientations)});
    order_.push_back(K::Wire);
    return WireRef::planned(n);
}

FaceRef WritePlan::face(WireRef outer, std::span<const WireRef> inner, Dictionary dictionary) {
    const auto n = end_of(face_end_);
    face_wires_.push_back(outer);
    append(face_wires_, inner);
    face_end_.push_back(end_of(face_wires_));
    if (dictionary.size() > 0 || !face_dictionaries_.empty()) {
        face_dictionaries_.resize(n + 1);
        face_dictionaries_[n].swap(dictionary);
    }
    order_.push_back(K::Face);
    return FaceRef::planned(n);
}

ShellRef WritePlan::shell(std::span<const FaceRef> faces, bool closed) {
    const auto n = end_of(shell_end_);
    append(shell_faces_, faces);
    shell_end_.push_back(end_of(shell_faces_));
    shell_closed_.push_back(closed ? 1 : 0);
    order_.push_back(K::Shell);
    return ShellRef::planned(n);
}

CellRef WritePlan::cell(ShellRef outer, std::span<const ShellRef> inner) {
    const auto n = end_of(cell_end_);
    cell_shells_.push_back(outer);
    append(cell_shells_, inner);
    cell_end_.push_back(end_of(cell_shells_));
    order_.push_back(K::Cell);
    return CellRef::planned(n);
}

CellComplexRef WritePlan::cell_complex(std::span<const CellRef> cells) {
    const auto n = end_of(complex_end_);
    append(complex_cells_, cells);
    complex_end_.push_back(end_of(complex_cells_));
    order_.push_back(K::CellComplex);
    return CellComplexRef::planned(n);
}

PlanRef<K::Cluster> WritePlan::cluster(std::span<const MemberRef> members) {
    const auto n = end_of(cluster_end_);
    append(members_, members);
    cluster_end_.push_back(end_of(members_));
    order_.push_back(K::Cluster);
    return PlanRef<K::Cluster>::planned(n);
}

void WritePlan::reserve(const RecordCounts& more, std::size_t edge_uses) {
    auto room = [](auto& list, std::size_t n) { list.reserve(static_cast<std::uint32_t>(list.size() + n)); };
    room(vertices_, more[0]);
    room(edges_, more[1]);
    room(wire_end_, more[2]);
    room(wire_closed_, more[2]);
    room(uses_, edge_uses);
    room(face_end_, more[3]);
    room(face_wires_, more[3]);
    room(shell_end_, more[4]);
    room(shell_closed_, more[4]);
    room(cell_end_, more[5]);
    room(complex_end_, more[6]);
    room(cluster_end_, more[7]);
    std::size_t total = 0;
    for (std::size_t n : more) total += n;
    room(order_, total);
}

std::size_t WritePlan::count(TopologyKind k) const noexcept {
    switch (k) {
        case K::Vertex: return vertices_.size();
        case K::Edge: return edges_.size();
        case K::Wire: return wire_end_.size();
        case K::Face: return face_end_.size();
        case K::Shell: return shell_end_.size();
        case K::Cell: return cell_end_.size();
        case K::CellComplex: return complex_end_.size();
        case K::Cluster: return cluster_end_.size();
    }
    return 0;
}

template <TopologyKind Kind>
Handle<Kind> Written::handle(PlanRef<Kind> r) const noexcept {
    if (!r.made()) return r.handle;
    if constexpr (Kind == K::Vertex) return vertices[r.handle.index];
    else if constexpr (Kind == K::Edge) return edges[r.handle.index];
    else if constexpr (Kind == K::Wire) return wires[r.handle.index];
    else if constexpr (Kind == K::Face) return faces[r.handle.index];
    else if constexpr (Kind == K::Shell) return shells[r.handle.index];
    else if constexpr (Kind == K::Cell) return cells[r.handle.index];
    else if constexpr (Kind == K::CellComplex) return cell_complexes[r.handle.index];
    else return clusters[r.handle.index];
}
template VertexHandle Written::handle(VertexRef) const noexcept;
template EdgeHandle Written::handle(EdgeRef) const noexcept;
template WireHandle Written::handle(WireRef) const noexcept;
template FaceHandle Written::handle(FaceRef) const noexcept;
template ShellHandle Written::handle(ShellRef) const noexcept;
template CellHandle Written::handle(CellRef) const noexcept;
template CellComplexHandle Written::handle(CellComplexRef) const noexcept;
template ClusterHandle Written::handle(PlanRef<K::Cluster>) const noexcept;

EdgeUse SharedEdges::use(WritePlan& plan, VertexRef a, VertexRef b) {
    auto code = [](VertexRef v) { return v.made() ? (std::uint64_t{1} << 32 | v.handle.index) : std::uint64_t{v.handle.index}; };
    const std::uint64_t ca = code(a), cb = code(b);
    const Key key{std::min(ca, cb), std::max(ca, cb)};
    if (const Entry* e = index_.find(key)) return {e->edge, e->start == a};
    const EdgeRef e = plan.new_shared_edge(a, b);
    index_.insert_or_assign(key, {e, a});
    return {e, true};
}

// ---- writing a plan --------------------------------------------------------

namespace {

// Place-holder entry for the plan's new record n: identifier 0, which no
// record has, so that equal place-holders are the same new record.
template <class H>
H placeholder(std::uint32_t n) noexcept {
    return H{0, n};
}

template <class H>
bool is_placeholder(const H& h) noexcept {
    return h.id == 0;
}

}  // namespace

struct PlanWriter {
    TopologyStore& s;
    WritePlan& p;

    template <TopologyKind Kind>
    Table<Kind>& table() noexcept {
        return detail::Tables::of<Kind>(s);
    }

    // The plan's counts, kind by kind (vertices first).
    RecordCounts planned{};
    // Per planned edge: the existing edge found for it, or none (id 0).
    SmallVector<EdgeHandle, 1> found;
    // Per planned edge made for sharing: whether it is filed in the crowded map.
    SmallVector<std::uint8_t, 1> crowded;
    Written out;
    RecordCounts base{};  // each table's size when the records are appended

    // The records' own lists and their parent lists beyond inline room,
    // allocated before any lock.
    std::vector<std::vector<EdgeHandle>> wire_edges;
    std::vector<std::vector<bool>> wire_flags;
    std::vector<std::vector<WireHandle>> face_inner;
    std::vector<std::vector<FaceHandle>> shell_faces;
    std::vector<std::vector<ShellHandle>> cell_inner;
    std::vector<std::vector<CellHandle>> complex_cells;
    std::vector<std::vector<AnyHandle>> cluster_members;
    // The parent lists of new records that outgrow their inline room, by
    // plan number: handed out in increasing number as the records are made.
    template <class List>
    struct Prepared {
        std::vector<std::pair<std::uint32_t, List>> lists;
        std::size_t next = 0;
        List take(std::uint32_t n) noexcept {
            if (next < lists.size() && lists[next].first == n) return std::move(lists[next++].second);
            return {};
        }
    };
    Prepared<SmallVector<EdgeHandle, 4>> vertex_edges;
    Prepared<SmallVector<WireHandle, 2>> edge_wires;
    Prepared<SmallVector<FaceHandle, 2>> edge_faces;
    Prepared<SmallVector<FaceHandle, 2>> wire_faces;
    Prepared<SmallVector<ShellHandle, 2>> face_shells;
    Prepared<SmallVector<CellHandle, 2>> face_cells;
    Prepared<SmallVector<CellHandle, 2>> shell_cells;
    Prepared<SmallVector<CellComplexHandle, 2>> cell_complexes;
    bool touches_existing = false;  // some record of the plan names an existing record
    std::vector<std::uint32_t> linked;  // per new vertex: edges of the plan linked to it so far
    std::size_t crowded_count = 0;

    KindSet exclusive = 0, shared = 0;

    // ---- ranges of the flat lists ----
    std::pair<std::uint32_t, std::uint32_t> wire_range(std::uint32_t w) const {
        return {w == 0 ? 0 : p.wire_end_[w - 1], p.wire_end_[w]};
    }
    std::pair<std::uint32_t, std::uint32_t> face_range(std::uint32_t f) const {
        return {f == 0 ? 0 : p.face_end_[f - 1], p.face_end_[f]};
    }
    std::pair<std::uint32_t, std::uint32_t> shell_range(std::uint32_t sh) const {
        return {sh == 0 ? 0 : p.shell_end_[sh - 1], p.shell_end_[sh]};
    }
    std::pair<std::uint32_t, std::uint32_t> cell_range(std::uint32_t c) const {
        return {c == 0 ? 0 : p.cell_end_[c - 1], p.cell_end_[c]};
    }
    std::pair<std::uint32_t, std::uint32_t> complex_range(std::uint32_t c) const {
        return {c == 0 ? 0 : p.complex_end_[c - 1], p.complex_end_[c]};
    }
    std::pair<std::uint32_t, std::uint32_t> cluster_range(std::uint32_t c) const {
        return {c == 0 ? 0 : p.cluster_end_[c - 1], p.cluster_end_[c]};
    }

    // A planned edge that turned out to exist already.
    bool is_found(std::uint32_t e) const noexcept { return found[e].id != 0; }

    // ---- the linking rule ----
    //
    // Visits every parent-list entry the plan's records make, kind by kind
    // in plan order (so that each list gets its entries in the order the
    // records are made): link(child, list, parent number, unique). With
    // `through_existing`, also the grandchildren reached through existing
    // children (the edges of an existing wire of a new face, the faces of an
    // existing shell of a new cell), which only a lock holder may read.
    template <class Link>
    void for_each_link(Link&& link, bool through_existing) {
        for (std::uint32_t e = 0; e < planned[1]; ++e) links_of_edge(e, link);
        for_each_link_above_edges(link, through_existing);
    }

    // for_each_link without the edges' links to their vertices.
    template <class Link>
    void for_each_link_above_edges(Link&& link, bool through_existing) {
        for (std::uint32_t w = 0; w < planned[2]; ++w) links_of_wire(w, link);
        for (std::uint32_t f = 0; f < planned[3]; ++f) links_of_face(f, link, through_existing);
        for (std::uint32_t sh = 0; sh < planned[4]; ++sh) links_of_shell(sh, link);
        for (std::uint32_t c = 0; c < planned[5]; ++c) links_of_cell(c, link, through_existing);
        for (std::uint32_t cc = 0; cc < planned[6]; ++cc) links_of_complex(cc, link);
    }

    // The entries one new record makes.
    template <class Link>
    void links_of_edge(std::uint32_t e, Link&& link) {
        if (is_found(e)) return;
        const auto& pe = p.edges_[e];
        link(pe.start, &VertexRecord::edges, e, true);
        link(pe.end, &VertexRecord::edges, e, true);
    }
    template <class Link>
    void links_of_wire(std::uint32_t w, Link&& link) {
        for_each_wire_edge(w, [&](EdgeRef e) { link(e, &EdgeRecord::wires, w, false); });
    }
    template <class Link>
    void links_of_face(std::uint32_t f, Link&& link, bool through_existing) {
        const auto [b, end] = face_range(f);
        for (std::uint32_t i = b; i < end; ++i) link(p.face_wires_[i], &WireRecord::faces, f, false);
        for (std::uint32_t i = b; i < end; ++i) {
            const WireRef w = p.face_wires_[i];
            if (w.made()) {
                for_each_wire_edge(w.handle.index, [&](EdgeRef e) { link(e, &EdgeRecord::faces, f, true); });
            } else if (through_existing) {
                for (EdgeHandle edge : table<K::Wire>().records[w.handle.index].edges)
                    link(EdgeRef{edge}, &EdgeRecord::faces, f, true);
            }
        }
    }
    template <class Link>
    void links_of_shell(std::uint32_t sh, Link&& link) {
        const auto [b, end] = shell_range(sh);
        for (std::uint32_t i = b; i < end; ++i) link(p.shell_faces_[i], &FaceRecord::shells, sh, false);
    }
    template <class Link>
    void links_of_cell(std::uint32_t c, Link&& link, bool through_existing) {
        const auto [b, end] = cell_range(c);
        for (std::uint32_t i = b; i < end; ++i) link(p.cell_shells_[i], &ShellRecord::cells, c, false);
        for (std::uint32_t i = b; i < end; ++i) {
            const ShellRef sh = p.cell_shells_[i];
            if (sh.made()) {
                const auto [fb, fe] = shell_range(sh.handle.index);
                for (std::uint32_t k = fb; k < fe; ++k) link(p.shell_faces_[k], &FaceRecord::cells, c, true);
            } else if (through_existing) {
                for (FaceHandle face : table<K::Shell>().records[sh.handle.index].faces)
                    link(FaceRef{face}, &FaceRecord::cells, c, true);
            }
        }
    }
    template <class Link>
    void links_of_complex(std::uint32_t cc, Link&& link) {
        const auto [b, end] = complex_range(cc);
        for (std::uint32_t i = b; i < end; ++i) link(p.complex_cells_[i], &CellRecord::cell_complexes, cc, false);
    }

    // The edges of the plan's wire w, in order.
    template <class Visit>
    void for_each_wire_edge(std::uint32_t w, Visit&& visit) const {
        if (p.wire_given_[w] != kNoGiven) {
            for (EdgeHandle e : p.given_wires_[p.wire_given_[w]].edges) visit(EdgeRef::existing(e));
            return;
        }
        const auto [b, end] = wire_range(w);
        for (std::uint32_t u = b; u < end; ++u) visit(edge_ref(p.uses_[u].edge));
    }

    // A planned edge found in the store stands for that existing edge.
    EdgeRef edge_ref(EdgeRef r) const noexcept {
        if (r.made() && is_found(r.handle.index)) return EdgeRef{found[r.handle.index]};
        return r;
    }

    // ---- before the locks ----

    void check_plan() {
        auto within = [&](const auto& r, std::size_t count) {
            if (r.made() && r.handle.index >= count) throw KernelError("a write plan names a record it does not make");
            touches_existing = touches_existing || !r.made();
        };
        for (const auto& e : p.edges_) within(e.start, planned[0]), within(e.end, planned[0]);
        for (const EdgeUse& u : p.uses_) within(u.edge, planned[1]);
        for (const WireRef& w : p.face_wires_) within(w, planned[2]);
        for (const FaceRef& f : p.shell_faces_) within(f, planned[3]);
        for (const ShellRef& sh : p.cell_shells_) within(sh, planned[4]);
        for (const CellRef& c : p.complex_cells_) within(c, planned[5]);
        for (const MemberRef& m : p.members_) {
            if (m.made() && m.handle.index >= planned[static_cast<unsigned>(m.handle.kind)])
                throw KernelError("a write plan names a record it does not make");
            touches_existing = touches_existing || !m.made();
        }
        touches_existing = touches_existing || !p.given_wires_.empty();
    }

    void choose_tables() {
        auto needs = [&](K kind, KindSet tables) {
            if (planned[static_cast<unsigned>(kind)] > 0) exclusive |= tables;
        };
        needs(K::Vertex, kKinds<K::Vertex>);
        needs(K::Edge, kKinds<K::Edge, K::Vertex>);
        needs(K::Wire, kKinds<K::Wire, K::Edge>);
        needs(K::Face, kKinds<K::Face, K::Wire, K::Edge>);
        needs(K::Shell, kKinds<K::Shell, K::Face>);
        needs(K::Cell, kKinds<K::Cell, K::Shell, K::Face>);
        needs(K::CellComplex, kKinds<K::CellComplex, K::Cell>);
        needs(K::Cluster, kKinds<K::Cluster>);
        for (const MemberRef& m : p.members_)
            if (!m.made()) shared |= kind_bit(m.handle.kind);
        shared &= static_cast<KindSet>(~exclusive);
    }

    // Counts the entries the plan gives each of its own records' parent
    // lists, and makes room for the lists that outgrow their inline room.
    template <class List>
    static void prepare(Prepared<List>& prepared, const std::uint32_t* counts, std::size_t n,
                        std::uint32_t inline_room) {
        for (std::size_t i = 0; i < n; ++i)
            if (counts[i] > inline_room) {
                prepared.lists.emplace_back(static_cast<std::uint32_t>(i), List{});
                prepared.lists.back().second.reserve(counts[i]);
            }
    }

    void allocate_lists() {
        found.resize(static_cast<std::uint32_t>(planned[1]));
        crowded.resize(static_cast<std::uint32_t>(planned[1]));
        // One count per new record per parent list, in a buffer the thread keeps.
        const std::size_t at[9] = {0,
                                   planned[0],
                                   planned[0] + planned[1],
                                   planned[0] + 2 * planned[1],
                                   planned[0] + 2 * planned[1] + planned[2],
                                   planned[0] + 2 * planned[1] + planned[2] + planned[3],
                                   planned[0] + 2 * planned[1] + planned[2] + 2 * planned[3],
                                   planned[0] + 2 * planned[1] + planned[2] + 2 * planned[3] + planned[4],
                                   planned[0] + 2 * planned[1] + planned[2] + 2 * planned[3] + planned[4] + planned[5]};
        thread_local std::vector<std::uint32_t> counts;
        counts.assign(at[8], 0);
        std::uint32_t* n = counts.data();
        auto count = [&](auto child, auto list, std::uint32_t, bool) {
            if (!child.made()) return;
            const std::uint32_t i = child.handle.index;
            if constexpr (std::is_same_v<decltype(list), decltype(&VertexRecord::edges)>) ++n[at[0] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&EdgeRecord::wires)>) ++n[at[1] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&EdgeRecord::faces)>) ++n[at[2] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&WireRecord::faces)>) ++n[at[3] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&FaceRecord::shells)>) ++n[at[4] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&FaceRecord::cells)>) ++n[at[5] + i];
            else if constexpr (std::is_same_v<decltype(list), decltype(&ShellRecord::cells)>) ++n[at[6] + i];
            else ++n[at[7] + i];
        };
        for_each_link(count, false);
        prepare(vertex_edges, n + at[0], planned[0], 4);
        prepare(edge_wires, n + at[1], planned[1], 2);
        prepare(edge_faces, n + at[2], planned[1], 2);
        prepare(wire_faces, n + at[3], planned[2], 2);
        prepare(face_shells, n + at[4], planned[3], 2);
        prepare(face_cells, n + at[5], planned[3], 2);
        prepare(shell_cells, n + at[6], planned[4], 2);
        prepare(cell_complexes, n + at[7], planned[5], 2);

        wire_edges.resize(planned[2]);
        wire_flags.resize(planned[2]);
        for (std::uint32_t w = 0; w < planned[2]; ++w) {
            const auto [b, e] = wire_range(w);
            wire_edges[w].resize(e - b);
            wire_flags[w].resize(e - b);
        }
        face_inner.resize(planned[3]);
        for (std::uint32_t f = 0; f < planned[3]; ++f) {
            const auto [b, e] = face_range(f);
            face_inner[f].resize(e - b - 1);
        }
        shell_faces.resize(planned[4]);
        for (std::uint32_t sh = 0; sh < planned[4]; ++sh) {
            const auto [b, e] = shell_range(sh);
            shell_faces[sh].resize(e - b);
        }
        cell_inner.resize(planned[5]);
        for (std::uint32_t c = 0; c < planned[5]; ++c) {
            const auto [b, e] = cell_range(c);
            cell_inner[c].resize(e - b - 1);
        }
        complex_cells.resize(planned[6]);
        for (std::uint32_t c = 0; c < planned[6]; ++c) {
            const auto [b, e] = complex_range(c);
            complex_cells[c].resize(e - b);
        }
        cluster_members.resize(planned[7]);
        for (std::uint32_t c = 0; c < planned[7]; ++c) {
            const auto [b, e] = cluster_range(c);
            cluster_members[c].resize(e - b);
        }
        out.vertices.resize(static_cast<std::uint32_t>(planned[0]));
        out.edges.resize(static_cast<std::uint32_t>(planned[1]));
        out.wires.resize(static_cast<std::uint32_t>(planned[2]));
        out.faces.resize(static_cast<std::uint32_t>(planned[3]));
        out.shells.resize(static_cast<std::uint32_t>(planned[4]));
        out.cells.resize(static_cast<std::uint32_t>(planned[5]));
        out.cell_complexes.resize(static_cast<std::uint32_t>(planned[6]));
        out.clusters.resize(static_cast<std::uint32_t>(planned[7]));
    }

    template <TopologyKind Kind>
    void make_room() {
        const std::size_t n = planned[static_cast<unsigned>(Kind)];
        if (n == 0) return;
        auto& records = table<Kind>().records;
        const std::size_t from = records.size();
        records.reserve(from + n);
        // Mapped a step at a time, so that a stop is noticed between steps.
        constexpr std::size_t kStep = std::size_t{1} << 16;
        for (std::size_t i = 0; i < n; i += kStep) {
            interrupt::poll();
            records.prefault(from + i, from + std::min(n, i + kStep));
        }
    }
    void make_all_room() {
        make_room<K::Vertex>();
        make_room<K::Edge>();
        make_room<K::Wire>();
        make_room<K::Face>();
        make_room<K::Shell>();
        make_room<K::Cell>();
        make_room<K::CellComplex>();
        make_room<K::Cluster>();
    }

    // ---- under the locks, before any change ----

    template <TopologyKind Kind>
    bool has_room() const {
        const std::size_t n = planned[static_cast<unsigned>(Kind)];
        if (n == 0) return true;
        const auto& records = detail::Tables::of<Kind>(std::as_const(s)).records;
        if (records.size() + n >= std::numeric_limits<std::uint32_t>::max())
            throw KernelError(std::string(kind_name(Kind)) + " table is full");
        return records.capacity() >= records.size() + n;
    }
    bool all_have_room() const {
        return has_room<K::Vertex>() && has_room<K::Edge>() && has_room<K::Wire>() && has_room<K::Face>() &&
               has_room<K::Shell>() && has_room<K::Cell>() && has_room<K::CellComplex>() && has_room<K::Cluster>();
    }

    template <TopologyKind Kind>
    void check(PlanRef<Kind> r) {
        if (!r.made()) table<Kind>().at(r.handle);
    }
    void check_existing() {
        for (const auto& e : p.edges_) check(e.start), check(e.end);
        for (const EdgeUse& u : p.uses_) check(u.edge);
        for (const auto& given : p.given_wires_)
            for (EdgeHandle e : given.edges) check(EdgeRef::existing(e));
        for (const WireRef& w : p.face_wires_) check(w);
        for (const FaceRef& f : p.shell_faces_) check(f);
        for (const ShellRef& sh : p.cell_shells_) check(sh);
        for (const CellRef& c : p.complex_cells_) check(c);
        for (const MemberRef& m : p.members_)
            if (!m.made()) with_typed(m.handle, [&](auto h) { check(PlanRef<decltype(h)::kind>::existing(h)); });
    }

    void find_existing_edges() {
        for (std::uint32_t e = 0; e < planned[1]; ++e) {
            const auto& pe = p.edges_[e];
            if (!pe.shared || pe.start.made() || pe.end.made()) continue;
            if (const std::optional<EdgeHandle> h = detail::find_shared_edge(s, pe.start.handle, pe.end.handle))
                found[e] = *h;
        }
    }

    // Place-holders in every existing record's parent list the plan extends,
    // and room in the crowded map; may throw, and is then undone.
    void reserve_existing_lists() {
        std::fill(linked.begin(), linked.end(), 0u);
        crowded_count = 0;
        auto reserve = [&](auto child, auto list, std::uint32_t parent, bool unique) {
            if (child.made()) return;
            auto& entries = table<decltype(child.handle)::kind>().records[child.handle.index].*list;
            using H = std::remove_cvref_t<decltype(entries[0])>;
            if (unique) entries.push_back_unique(placeholder<H>(parent));
            else entries.push_back(placeholder<H>(parent));
        };
        // Edges first, deciding crowding from each lower vertex's list as it
        // stands when the edge is linked (after the edges before it).
        for (std::uint32_t e = 0; e < planned[1]; ++e) {
            if (is_found(e)) continue;
            const auto& pe = p.edges_[e];
            if (pe.shared) {
                const VertexRef lower = lower_of(pe.start, pe.end);
                const std::size_t size =
                    lower.made() ? linked[lower.handle.index]
                               : table<K::Vertex>().records[lower.handle.index].edges.size();
                crowded[e] = size >= TopologyStore::kShareScan;
                crowded_count += crowded[e];
            }
            reserve(pe.start, &VertexRecord::edges, e, true);
            reserve(pe.end, &VertexRecord::edges, e, true);
            if (pe.start.made()) ++linked[pe.start.handle.index];
            if (pe.end.made() && !(pe.end == pe.start)) ++linked[pe.end.handle.index];
        }
        reserve_crowded();
        for_each_link_above_edges(reserve, true);
    }

    // reserve_existing_lists for a plan that names no existing record: which
    // of its shared edges go to the crowded map, and room there.
    void mark_crowded_new() {
        linked.assign(planned[0], 0);
        crowded_count = 0;
        for (std::uint32_t e = 0; e < planned[1]; ++e) {
            const auto& pe = p.edges_[e];
            if (pe.shared) {
                crowded[e] = linked[lower_of(pe.start, pe.end).handle.index] >= TopologyStore::kShareScan;
                crowded_count += crowded[e];
            }
            ++linked[pe.start.handle.index];
            if (!(pe.end == pe.start)) ++linked[pe.end.handle.index];
        }
    }

    void reserve_crowded() {
        auto& map = detail::Tables::crowded_edges(s);
        if (crowded_count > 0) map.reserve(map.size() + crowded_count);
    }

    // The new-vertex index is above every existing one.
    static VertexRef lower_of(VertexRef a, VertexRef b) noexcept {
        if (a.made() != b.made()) return a.made() ? b : a;
        return a.handle.index <= b.handle.index ? a : b;
    }

    void undo_placeholders() noexcept {
        auto drop = [&](auto child, auto list, std::uint32_t, bool) {
            if (child.made()) return;
            auto& r = table<decltype(child.handle)::kind>().records;
            if (child.handle.index >= r.size()) return;
            (r[child.handle.index].*list).erase_if([](const auto& h) { return is_placeholder(h); });
        };
        for_each_link(drop, true);
    }

    // ---- the change: cannot fail ----

    void draw_identifiers() noexcept {
        std::size_t total = 0;
        for (std::size_t n : planned) total += n;
        for (std::uint32_t e = 0; e < planned[1]; ++e) total -= is_found(e) ? 1 : 0;
        const TopologyId id0 = NEXT_ID.fetch_add(total, std::memory_order_relaxed);
        base = {table<K::Vertex>().records.size(), table<K::Edge>().records.size(),
                table<K::Wire>().records.size(),   table<K::Face>().records.size(),
                table<K::Shell>().records.size(),  table<K::Cell>().records.size(),
                table<K::CellComplex>().records.size(), table<K::Cluster>().records.size()};
        RecordCounts number{}, appended{};
        TopologyId id = id0;
        for (K kind : p.order_) {
            const unsigned k = static_cast<unsigned>(kind);
            const auto n = static_cast<std::uint32_t>(number[k]++);
            if (kind == K::Edge && is_found(n)) {
                out.edges[n] = found[n];
                continue;
            }
            const auto index = static_cast<std::uint32_t>(base[k] + appended[k]++);
            switch (kind) {
                case K::Vertex: out.vertices[n] = {id, index}; break;
                case K::Edge: out.edges[n] = {id, index}; break;
                case K::Wire: out.wires[n] = {id, index}; break;
                case K::Face: out.faces[n] = {id, index}; break;
                case K::Shell: out.shells[n] = {id, index}; break;
                case K::Cell: out.cells[n] = {id, index}; break;
                case K::CellComplex: out.cell_complexes[n] = {id, index}; break;
                case K::Cluster: out.clusters[n] = {id, index}; break;
            }
            ++id;
        }
    }

    template <TopologyKind Kind>
    Handle<Kind> resolve(PlanRef<Kind> r) const noexcept {
        return out.handle(r);
    }

    // The records, kind by kind from the vertices up (a record's children are
    // made before it), each linked as soon as it is there.
    void append_records() noexcept {
        auto link = [this](auto child, auto list, std::uint32_t parent, bool unique) {
            link_now(child, list, parent, unique);
        };
        for (std::uint32_t v = 0; v < planned[0]; ++v) {
            VertexRecord& r = table<K::Vertex>().records.emplace_back();
            r.id = out.vertices[v].id;
            r.x = p.vertices_[v].x;
            r.y = p.vertices_[v].y;
            r.z = p.vertices_[v].z;
            r.edges = vertex_edges.take(v);
        }
        for (std::uint32_t e = 0; e < planned[1]; ++e) {
            if (is_found(e)) continue;
            const auto& pe = p.edges_[e];
            EdgeRecord& r = table<K::Edge>().records.emplace_back();
            r.id = out.edges[e].id;
            r.start = resolve(pe.start);
            r.end = resolve(pe.end);
            if (pe.shared) r.share_key = vertex_pair_key(r.start.index, r.end.index);
            r.wires = edge_wires.take(e);
            r.faces = edge_faces.take(e);
            links_of_edge(e, link);
        }
        for (std::uint32_t w = 0; w < planned[2]; ++w) {
            WireRecord& r = table<K::Wire>().records.emplace_back();
            r.id = out.wires[w].id;
            r.closed = p.wire_closed_[w] != 0;
            r.faces = wire_faces.take(w);
            if (p.wire_given_[w] != kNoGiven) {
                links_of_wire(w, link);
                continue;  // its lists go in last (the links read them)
            }
            const auto [b, end] = wire_range(w);
            for (std::uint32_t u = b; u < end; ++u) {
                const EdgeUse& use = p.uses_[u];
                const EdgeHandle e = resolve(use.edge);
                bool flag = use.forward;
                if (use.edge.made() && is_found(use.edge.handle.index)) {
                    // The found edge keeps the direction it was made with.
                    const VertexHandle planned_start = resolve(p.edges_[use.edge.handle.index].start);
                    flag = use.forward == (table<K::Edge>().records[e.index].start == planned_start);
                }
                wire_edges[w][u - b] = e;
                wire_flags[w][u - b] = flag;
            }
            r.edges = std::move(wire_edges[w]);
            r.orientations = std::move(wire_flags[w]);
            links_of_wire(w, link);
        }
        for (std::uint32_t f = 0; f < planned[3]; ++f) {
            FaceRecord& r = table<K::Face>().records.emplace_back();
            r.id = out.faces[f].id;
            const auto [b, end] = face_range(f);
            r.outer_wire = resolve(p.face_wires_[b]);
            for (std::uint32_t i = b + 1; i < end; ++i) face_inner[f][i - b - 1] = resolve(p.face_wires_[i]);
            r.inner_wires = std::move(face_inner[f]);
            if (f < p.face_dictionaries_.size()) r.dictionary.swap(p.face_dictionaries_[f]);
            r.shells = face_shells.take(f);
            r.cells = face_cells.take(f);
            links_of_face(f, link, true);
        }
        for (std::uint32_t sh = 0; sh < planned[4]; ++sh) {
            ShellRecord& r = table<K::Shell>().records.emplace_back();
            r.id = out.shells[sh].id;
            const auto [b, end] = shell_range(sh);
            for (std::uint32_t i = b; i < end; ++i) shell_faces[sh][i - b] = resolve(p.shell_faces_[i]);
            r.faces = std::move(shell_faces[sh]);
            r.closed = p.shell_closed_[sh] != 0;
            r.cells = shell_cells.take(sh);
            links_of_shell(sh, link);
        }
        for (std::uint32_t c = 0; c < planned[5]; ++c) {
            CellRecord& r = table<K::Cell>().records.emplace_back();
            r.id = out.cells[c].id;
            const auto [b, end] = cell_range(c);
            r.outer_shell = resolve(p.cell_shells_[b]);
            for (std::uint32_t i = b + 1; i < end; ++i) cell_inner[c][i - b - 1] = resolve(p.cell_shells_[i]);
            r.inner_shells = std::move(cell_inner[c]);
            r.cell_complexes = cell_complexes.take(c);
            links_of_cell(c, link, true);
        }
        for (std::uint32_t cc = 0; cc < planned[6]; ++cc) {
            CellComplexRecord& r = table<K::CellComplex>().records.emplace_back();
            r.id = out.cell_complexes[cc].id;
            const auto [b, end] = complex_range(cc);
            for (std::uint32_t i = b; i < end; ++i) complex_cells[cc][i - b] = resolve(p.complex_cells_[i]);
            r.cells = std::move(complex_cells[cc]);
            links_of_complex(cc, link);
        }
        for (std::uint32_t cl = 0; cl < planned[7]; ++cl) {
            ClusterRecord& r = table<K::Cluster>().records.emplace_back();
            r.id = out.clusters[cl].id;
            const auto [b, end] = cluster_range(cl);
            for (std::uint32_t i = b; i < end; ++i) {
                const MemberRef& m = p.members_[i];
                cluster_members[cl][i - b] =
                    m.made() ? with_typed(m.handle, [&](auto h) -> AnyHandle {
                        return resolve(PlanRef<decltype(h)::kind>::planned(h.index));
                    })
                           : m.handle;
            }
            r.members = std::move(cluster_members[cl]);
        }
    }

    // One link made for real: an entry in a new record's list, or the
    // place-holders of an existing one replaced.
    template <class ChildRef, class List>
    void link_now(ChildRef child, List list, std::uint32_t parent, bool unique) noexcept {
        using ChildHandle = decltype(child.handle);
        auto& entries = table<ChildHandle::kind>().records[resolve(child).index].*list;
        using H = std::remove_cvref_t<decltype(entries[0])>;
        if (child.made()) {
            const H h = resolve(PlanRef<H::kind>::planned(parent));
            if (unique) entries.push_back_unique(h);
            else entries.push_back(h);
            return;
        }
        // The place-holders are the list's last entries.
        for (std::uint32_t i = entries.size(); i-- > 0 && is_placeholder(entries[i]);)
            entries[i] = resolve(PlanRef<H::kind>::planned(entries[i].index));
    }

    // New shared edges that go to the crowded map.
    void file_crowded() noexcept {
        auto& map = detail::Tables::crowded_edges(s);
        for (std::uint32_t e = 0; e < planned[1]; ++e)
            if (!is_found(e) && crowded[e]) {
                const EdgeRecord& r = table<K::Edge>().records[out.edges[e].index];
                map.insert_or_assign(r.share_key, out.edges[e]);
            }
    }

    void take_given_lists() noexcept {
        for (std::uint32_t w = 0; w < planned[2]; ++w) {
            if (p.wire_given_[w] == kNoGiven) continue;
            WireRecord& r = table<K::Wire>().records[out.wires[w].index];
            auto& given = p.given_wires_[p.wire_given_[w]];
            r.edges = std::move(given.edges);
            r.orientations = std::move(given.orientations);
        }
    }

    Written run() {
        for (unsigned k = 0; k < kKindCount; ++k) planned[k] = p.count(static_cast<K>(k));
        check_plan();
        choose_tables();
        allocate_lists();
        if (touches_existing) linked.assign(planned[0], 0);
        else mark_crowded_new();  // the store takes no part
        for (;;) {
            make_all_room();
            detail::TableLocks locks(s, exclusive, shared);
            if (!all_have_room()) continue;  // another writer took the room meanwhile
            if (touches_existing) {
                check_existing();
                find_existing_edges();
                try {
                    reserve_existing_lists();
                } catch (...) {
                    undo_placeholders();
                    throw;
                }
            } else {
                reserve_crowded();
            }
            draw_identifiers();
            append_records();
            file_crowded();
            take_given_lists();
            return std::move(out);
        }
    }
};

Written write(TopologyStore& s, WritePlan plan) {
    PlanWriter w{s, plan};
    return w.run();
}

}  // namespace vf

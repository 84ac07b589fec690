/*
 * Makes topology records straight in a store's tables, one at a time, each with its back links in
 * the lists of the children it names. The typed makers fill in a record and leave the id, the
 * table growth and the linking to one shared routine. A whole plan is run by walking its stored
 * order and turning plan numbers into the handles made so far, so children must precede their
 * parents. Edits come after the records and the commit comes last; an exception before it has the
 * records taken away again.
 */
#include "topology/direct_write.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "topology/wire.h"
#include "utilities/interrupt.h"

namespace vf::detail {

using K = TopologyKind;

// Appends one record: checks that the kind's table is held, makes room, takes an id, lets fill set
// the fields, then enters the new handle in the parent lists of its children. Linking reads the
// children from the record, so fill has to run first.
template <TopologyKind Kind, class Fill>
Handle<Kind> DirectWrite::make(Fill&& fill) {
    if (!(changed_ & kind_bit(Kind))) throw std::logic_error("a direct write makes a record of a table it does not hold");
    auto& records = Tables::of<Kind>(s_).records;
    const std::size_t index = records.size();
    // Handles store a 32-bit index. The largest one given out is 4294967293, which leaves the top
    // two values unused.
    if (index + 1 >= std::numeric_limits<std::uint32_t>::max())
        throw KernelError(std::string(kind_name(Kind)) + " table is full");
    records.reserve(index + 1);
    Record<Kind>& r = records.make_at(index);
    r.id = NEXT_ID.fetch_add(1, std::memory_order_relaxed);
    // Ids 10, 11 and 13 set the flag at the third record, because next_ was 12: something else
    // drew from the counter in between. Once set, it stays set through later records.
    interleaved_ = interleaved_ || r.id != next_;
    next_ = r.id + 1;
    records.extend_to(index + 1);  // the table's from here on, so that a failure below removes it
    fill(r);
    const Handle<Kind> h{r.id, static_cast<std::uint32_t>(index)};
    // A wire of a million edges is as many links: a stop between them is
    // undone as running out of memory there is.
    std::size_t links = 0;
    for_each_link_of<Kind>(s_, r, [&](auto child, auto list) {
        constexpr unsigned L = decltype(list)::value;
        // links counts this record's links only, so polling starts afresh with each record.
        interrupt::poll_every<6>(links++);
        auto& entries = Tables::of<decltype(child)::kind>(s_).at(child).*list_member<L>();
        // The new record's entries are the latest of every list it joins (its
        // links are made one after another under the lock), so a list of a
        // vertex with thousands of edges is not scanned for it.
        if constexpr (kParentLists[L].once) entries.push_back_unless_last(h);
        else entries.push_back(h);
    });
    return h;
}

VertexHandle DirectWrite::vertex(const Point3& p) {
    return make<K::Vertex>([&](VertexRecord& r) {
        r.x = p.x;
        r.y = p.y;
        r.z = p.z;
    });
}

// Returns the edge that already joins the two vertices for sharing, or makes one. Both ends are
// looked up before the search, so a bad handle is met before anything is written.
EdgeHandle DirectWrite::shared_edge(VertexHandle start, VertexHandle end) {
    auto& vertices = Tables::of<K::Vertex>(s_);
    vertices.at(start);
    vertices.at(end);
    if (const std::optional<EdgeHandle> e = find_shared_edge(s_, start, end)) return *e;
    return checked_edge(start, end, true);
}

EdgeHandle DirectWrite::edge(VertexHandle start, VertexHandle end, bool shared) {
    auto& vertices = Tables::of<K::Vertex>(s_);
    vertices.at(start);
    vertices.at(end);
    return checked_edge(start, end, shared);
}

// Both vertices must have been looked up by the caller, because the vertex table is indexed here
// without a check.
EdgeHandle DirectWrite::checked_edge(VertexHandle start, VertexHandle end, bool shared) {
    auto& vertices = Tables::of<K::Vertex>(s_);
    const std::uint64_t key = vertex_pair_key(start.index, end.index);
    auto& crowded_edges = Tables::crowded_edges(s_);
    // The vertex with the lower index decides for the pair, so the order of the ends does not
    // matter. Its list is measured before the new edge joins it.
    const bool crowded = shared && files_crowded(vertices.records[std::min(start.index, end.index)].edges.size());
    // Room in the map is made before the record, so running out of memory here leaves no edge
    // without its entry.
    if (crowded) crowded_edges.reserve(crowded_edges.size() + 1);
    const EdgeHandle h = make<K::Edge>([&](EdgeRecord& r) {
        r.start = start;
        r.end = end;
        // An edge not meant for sharing gets no key here.
        if (shared) r.share_key = key;
    });
    if (crowded) crowded_edges.insert_or_assign(key, h);
    return h;
}

// Indexes the table without a check, so e must name an edge that is in it.
VertexHandle DirectWrite::start_of(EdgeHandle e) const noexcept {
    return Tables::of<K::Edge>(s_).records[e.index].start;
}

WireHandle DirectWrite::wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed) {
    return make<K::Wire>([&](WireRecord& r) {
        r.edges = std::move(edges);
        r.orientations = std::move(orientations);
        r.closed = closed;
    });
}

// Joins the corners into a wire, taking an existing shared edge where there is one. The flag of
// each edge says whether it runs the way of the ring: a found edge from C to B gives false on the
// step from B to C.
WireHandle DirectWrite::ring(std::span<const VertexHandle> corners, bool closed) {
    if (corners.size() < 2) throw KernelError("Wire requires at least 2 vertices");
    const Wire::RingEdges ring = Wire::ring_edges(corners.size(), closed);
    std::vector<EdgeHandle> edges;
    std::vector<bool> flags;
    edges.reserve(ring.count);
    flags.reserve(ring.count);
    Wire::for_each_ring_edge(corners.size(), closed, [&](std::size_t i, std::size_t j) {
        const EdgeHandle e = shared_edge(corners[i], corners[j]);
        edges.push_back(e);
        flags.push_back(start_of(e) == corners[i]);  // an edge found keeps its own direction
    });
    // The closed state stored is the one ring_edges reports, not the argument as passed.
    return wire(std::move(edges), std::move(flags), ring.closed);
}

FaceHandle DirectWrite::face(WireHandle outer, std::vector<WireHandle> inner, Dictionary dictionary) {
    return make<K::Face>([&](FaceRecord& r) {
        r.outer_wire = outer;
        r.inner_wires = std::move(inner);
        r.dictionary.swap(dictionary);
    });
}

ShellHandle DirectWrite::shell(std::vector<FaceHandle> faces, bool closed) {
    return make<K::Shell>([&](ShellRecord& r) {
        r.faces = std::move(faces);
        r.closed = closed;
    });
}

CellHandle DirectWrite::cell(ShellHandle outer, std::vector<ShellHandle> inner) {
    return make<K::Cell>([&](CellRecord& r) {
        r.outer_shell = outer;
        r.inner_shells = std::move(inner);
    });
}

CellComplexHandle DirectWrite::cell_complex(std::vector<CellHandle> cells) {
    return make<K::CellComplex>([&](CellComplexRecord& r) { r.cells = std::move(cells); });
}

ClusterHandle DirectWrite::cluster(std::vector<AnyHandle> members) {
    // Each member is looked up in the table of its own kind before the cluster's record is made.
    for (std::size_t i = 0; i < members.size(); ++i) {
        interrupt::poll_every(i);
        with_typed(members[i], [&](auto h) { Tables::of<decltype(h)::kind>(s_).at(h); });
    }
    return make<K::Cluster>([&](ClusterRecord& r) { r.members = std::move(members); });
}

// ---- small plans -----------------------------------------------------------

Written write_directly(TopologyStore& s, WritePlan& p, PlanEdits* edits) {
    // Runs the plan in three stages: gather the kinds and make room, make the records in plan
    // order, then apply the edits and commit. The plan is partly used up, since face dictionaries
    // are swapped out of it.
    const PlanLinks plan(s, p);
    // Collects the kinds the plan makes, which tells the write which tables it needs; making a
    // record of a kind outside them throws.
    KindSet made = 0;
    for (unsigned k = 0; k < kKindCount; ++k)
        if (plan.planned[k] > 0) made = static_cast<KindSet>(made | kind_bit(static_cast<K>(k)));
    Written out;
    // The counts are indexed in the order of TopologyKind, from vertex at 0 to cluster at 7.
    out.vertices.reserve(static_cast<std::uint32_t>(plan.planned[0]));
    out.edges.reserve(static_cast<std::uint32_t>(plan.planned[1]));
    out.wires.reserve(static_cast<std::uint32_t>(plan.planned[2]));
    out.faces.reserve(static_cast<std::uint32_t>(plan.planned[3]));
    out.shells.reserve(static_cast<std::uint32_t>(plan.planned[4]));
    out.cells.reserve(static_cast<std::uint32_t>(plan.planned[5]));
    out.cell_complexes.reserve(static_cast<std::uint32_t>(plan.planned[6]));
    out.clusters.reserve(static_cast<std::uint32_t>(plan.planned[7]));

    DirectWrite w(s, made, plan.member_kinds(), edits ? edits->tables() : 0);
    // The handle of a record the plan's lists name; a plan number is that of
    // a record made before (children come before their parents).
    auto handle = [&](auto ref) {
        using Ref = decltype(ref);
        // Only numbers below the count made so far can be resolved: with three vertices made, 0 to
        // 2 pass and 3 is refused. This also catches a child placed after its parent.
        if (ref.made() && ref.handle.index >= out.list<Ref::kind>().size())
            throw KernelError("a write plan names a record it does not make");
        return out.handle(ref);
    };
    // Resolves the codes of a half-open range in order, with kind giving the type they refer to.
    auto handles = [&](PlanLinks::Range r, const auto& codes, auto kind) {
        std::vector<Handle<decltype(kind)::value>> list;
        list.reserve(r.second - r.first);
        for (std::uint32_t i = r.first; i < r.second; ++i) list.push_back(handle(p.ref<decltype(kind)::value>(codes[i])));
        return list;
    };
    // Counts the records met per kind, so n is a record's place among its own kind. In the order
    // vertex, vertex, edge, vertex, the last vertex has n = 2.
    RecordCounts number{};
    for (std::size_t i = 0; i < p.order_.size(); ++i) {
        interrupt::poll_every(i);
        const K kind = p.order_[i];
        const auto n = static_cast<std::uint32_t>(number[static_cast<unsigned>(kind)]++);
        switch (kind) {
            case K::Vertex: out.vertices.push_back(w.vertex(p.vertices_[n])); break;
            case K::Edge: {
                // As the plan writer does: only a pair of existing vertices
                // can have an edge already.
                const auto& e = p.edges_[n];
                const VertexRef a = p.ref<K::Vertex>(e.start), b = p.ref<K::Vertex>(e.end);
                // A vertex made by this plan skips the search for an existing edge, but e.shared
                // is still passed on, so the new edge can get its share key.
                out.edges.push_back(e.shared && !a.made() && !b.made() ? w.shared_edge(handle(a), handle(b))
                                                                       : w.edge(handle(a), handle(b), e.shared));
                break;
            }
            case K::Wire: {
                const auto [b, end] = plan.wire_range(n);
                std::vector<EdgeHandle> edges;
                std::vector<bool> flags;
                edges.reserve(end - b);
                flags.reserve(end - b);
                for (std::uint32_t u = b; u < end; ++u) {
                    const EdgeRef ref = p.ref<K::Edge>(p.uses_[u].edge);
                    const EdgeHandle e = handle(ref);
                    bool forward = p.uses_[u].forward;
                    // A planned edge made for sharing that existed already
                    // keeps its own direction.
                    if (ref.made()) forward = forward == (w.start_of(e) == handle(p.ref<K::Vertex>(p.edges_[ref.handle.index].start)));
                    edges.push_back(e);
                    flags.push_back(forward);
                }
                out.wires.push_back(w.wire(std::move(edges), std::move(flags), p.wire_closed_[n] != 0));
                break;
            }
            case K::Face: {
                std::vector<WireHandle> wires = handles(plan.face_range(n), p.face_wires_, std::integral_constant<K, K::Wire>{});
                // The first wire of the range is the outer one and the rest are inner, so the
                // range must hold at least one.
                const WireHandle outer = wires.front();
                wires.erase(wires.begin());
                Dictionary dictionary;
                // The plan may list fewer dictionaries than faces; a face past the end of that
                // list gets an empty one.
                if (n < p.face_dictionaries_.size()) dictionary.swap(p.face_dictionaries_[n]);
                out.faces.push_back(w.face(outer, std::move(wires), std::move(dictionary)));
                break;
            }
            case K::Shell:
                out.shells.push_back(w.shell(handles(plan.shell_range(n), p.shell_faces_, std::integral_constant<K, K::Face>{}),
                                             p.shell_closed_[n] != 0));
                break;
            case K::Cell: {
                std::vector<ShellHandle> shells = handles(plan.cell_range(n), p.cell_shells_, std::integral_constant<K, K::Shell>{});
                // As with wires, the first shell is the outer one and the range must not be empty.
                const ShellHandle outer = shells.front();
                shells.erase(shells.begin());
                out.cells.push_back(w.cell(outer, std::move(shells)));
                break;
            }
            case K::CellComplex:
                out.cell_complexes.push_back(
                    w.cell_complex(handles(plan.complex_range(n), p.complex_cells_, std::integral_constant<K, K::Cell>{})));
                break;
            case K::Cluster: {
                const auto [b, end] = plan.cluster_range(n);
                std::vector<AnyHandle> members;
                members.reserve(end - b);
                for (std::uint32_t m = b; m < end; ++m) {
                    const MemberRef& ref = p.members_[m];
                    // For a planned member, the index in its handle is a plan number and is
                    // resolved by kind, so a nested cluster must have been made earlier. An
                    // existing member passes as it is, to be looked up by the cluster maker.
                    members.push_back(ref.made() ? with_typed(ref.handle, [&](auto h) -> AnyHandle {
                        return handle(PlanRef<decltype(h)::kind>::planned(h.index));
                    })
                                                 : ref.handle);
                }
                out.clusters.push_back(w.cluster(std::move(members)));
                break;
            }
        }
    }
    // The edits' room is made once the records are, which may have taken
    // room in the same lists; it may throw or stop, and the records go again.
    if (edits) edits->make_room();
    if (edits) edits->apply();
    // Has to stay last: if anything above throws, the write is still uncommitted.
    w.commit();
    return out;
}

}  // namespace vf::detail

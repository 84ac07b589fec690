// The one writer of the store. A WritePlan lists new records of every kind
// in the order they are made, naming their children as existing records or as
// records of the same plan; TopologyStore writers, FaceBatch, FaceCopy and
// the wire constructors build plans and hand them to write().
//
// write() allocates everything a plan's records need before it takes a lock:
// their own lists, their parent lists beyond the inline room, and the tables'
// room (reserved and mapped ahead). It then takes every table it touches
// once, exclusively, in the store's order; checks every existing handle;
// finds the shared edges that exist already; and makes room in each existing
// record's parent list it extends, by appending a place-holder per link (an
// entry with identifier 0, which no record has). Any of these may throw; the
// place-holders are then taken out again and nothing has changed. Only then
// are identifiers drawn, in one block and in the plan's order (what the
// one-record writers give a lone thread), the records appended and the
// place-holders replaced, by code that cannot fail.
//
// The linking rule: a new record joins its children's parent lists (an edge
// its vertices', once; a wire its edges', per use; a face its wires', per use;
// a shell its faces', per use; a cell its shells', per use; a complex its
// cells', per use), a face joins its wires' edges' lists once, and a cell its
// shells' faces' lists once. Clusters join nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dictionary/dictionary.h"
#include "topology/store.h"
#include "utilities/small_vector.h"

namespace vf {

// A record a plan names: an existing record (its handle), or the plan's n-th
// new record of the kind.
template <TopologyKind K>
struct PlanRef {
    Handle<K> handle;  // existing: the record's handle; new: index n, identifier 0 (which no record has)

    // A handle with identifier 0 names no record: refused at once.
    static PlanRef existing(Handle<K> h) {
        if (h.id == 0) throw StaleHandleError(K, h.id, h.index);
        return {h};
    }
    static PlanRef planned(std::uint32_t n) noexcept { return {Handle<K>{0, n}}; }
    bool made() const noexcept { return handle.id == 0; }
    friend bool operator==(const PlanRef&, const PlanRef&) = default;
};

using VertexRef = PlanRef<TopologyKind::Vertex>;
using EdgeRef = PlanRef<TopologyKind::Edge>;
using WireRef = PlanRef<TopologyKind::Wire>;
using FaceRef = PlanRef<TopologyKind::Face>;
using ShellRef = PlanRef<TopologyKind::Shell>;
using CellRef = PlanRef<TopologyKind::Cell>;
using CellComplexRef = PlanRef<TopologyKind::CellComplex>;

// A cluster member: an existing record of any kind or a new one of the plan.
struct MemberRef {
    AnyHandle handle;  // new: kind, index n, identifier 0

    static MemberRef existing(AnyHandle h) {
        if (h.id == 0) throw StaleHandleError(h.kind, h.id, h.index);
        return {h};
    }
    static MemberRef planned(TopologyKind kind, std::uint32_t n) noexcept { return {AnyHandle(kind, 0, n)}; }
    bool made() const noexcept { return handle.id == 0; }
};

// One use of an edge in a wire. For an edge of the plan, `forward` is whether
// the wire walks it from the start it was planned with (for a shared edge
// that turns out to exist already, the flag follows that edge's own start);
// for an existing edge it is the orientation flag itself.
struct EdgeUse {
    EdgeRef edge;
    bool forward = true;
};

namespace detail {
struct PlanLinks;
struct PlanWriter;
}  // namespace detail

class WritePlan {
public:
    template <class T>
    using List = SmallVector<T, 1>;

    VertexRef vertex(Point3 p);
    // An edge of its own, never shared.
    EdgeRef edge(VertexRef start, VertexRef end);
    // The edge made for sharing between the two vertices: an existing one
    // when both vertices exist and have one, else a new one. The caller asks
    // once per unordered pair (dedup below does it for it).
    EdgeRef new_shared_edge(VertexRef start, VertexRef end);
    WireRef wire(std::span<const EdgeUse> uses, bool closed);
    // A wire over existing edges whose lists are kept as given (the flags
    // need not match the edges in number).
    WireRef wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed);
    FaceRef face(WireRef outer, std::span<const WireRef> inner, Dictionary dictionary = {});
    ShellRef shell(std::span<const FaceRef> faces, bool closed);
    CellRef cell(ShellRef outer, std::span<const ShellRef> inner);
    CellComplexRef cell_complex(std::span<const CellRef> cells);
    PlanRef<TopologyKind::Cluster> cluster(std::span<const MemberRef> members);

    // Room for the records of a large plan, ahead of building it.
    void reserve(const RecordCounts& more, std::size_t edge_uses);

    std::size_t count(TopologyKind k) const noexcept;

    // Records of one kind a plan may make, and entries of one of its lists.
    static constexpr std::uint32_t kPlanNumbers = std::uint32_t{1} << 31;

private:
    friend struct detail::PlanLinks;
    friend struct detail::PlanWriter;

    static constexpr std::uint32_t kNoGiven = ~std::uint32_t{0};  // wire_given_ of a wire over uses_

    // A record the plan's lists name, in four bytes: the plan number of a new
    // record, or kExisting plus its place in the plan's list of the existing
    // records of its kind that it names.
    using Code = std::uint32_t;
    static constexpr Code kExisting = kPlanNumbers;

    template <TopologyKind K>
    Code code(PlanRef<K> r) {
        if (r.made()) {
            // Plan numbers stay below kExisting (end_of); a larger one names no record.
            if (r.handle.index >= kExisting) throw KernelError("a write plan names a record it does not make");
            return r.handle.index;
        }
        auto& existing = existing_of<K>();
        if (existing.size() >= kExisting) throw KernelError("a write plan is too large");
        existing.push_back(r.handle);
        return kExisting | (existing.size() - 1);
    }
    template <TopologyKind K>
    PlanRef<K> ref(Code c) const noexcept {
        if (c & kExisting) return PlanRef<K>{existing_of<K>()[c & ~kExisting]};
        return PlanRef<K>::planned(c);
    }
    template <TopologyKind K>
    auto& existing_of() noexcept {
        if constexpr (K == TopologyKind::Vertex) return existing_vertices_;
        else if constexpr (K == TopologyKind::Edge) return existing_edges_;
        else if constexpr (K == TopologyKind::Wire) return existing_wires_;
        else if constexpr (K == TopologyKind::Face) return existing_faces_;
        else if constexpr (K == TopologyKind::Shell) return existing_shells_;
        else return existing_cells_;
    }
    template <TopologyKind K>
    const auto& existing_of() const noexcept {
        return const_cast<WritePlan*>(this)->existing_of<K>();
    }

    struct PlannedEdge {
        Code start, end;
        bool shared = false;
    };
    struct PlannedUse {
        Code edge;
        bool forward;
    };

    List<Point3> vertices_;
    List<PlannedEdge> edges_;
    List<PlannedUse> uses_;           // the wires' edges, wire after wire
    List<std::uint32_t> wire_end_;    // per wire, into uses_
    List<std::uint8_t> wire_closed_;
    struct GivenWire {
        std::vector<EdgeHandle> edges;
        std::vector<bool> orientations;
    };
    List<std::uint32_t> wire_given_;  // per wire, into given_wires_, or none
    std::vector<GivenWire> given_wires_;
    List<Code> face_wires_;           // per face its outer wire, then its inner wires
    List<std::uint32_t> face_end_;
    std::vector<Dictionary> face_dictionaries_;  // per face, or none at all
    List<Code> shell_faces_;
    List<std::uint32_t> shell_end_;
    List<std::uint8_t> shell_closed_;
    List<Code> cell_shells_;          // per cell its outer shell, then its inner shells
    List<std::uint32_t> cell_end_;
    List<Code> complex_cells_;
    List<std::uint32_t> complex_end_;
    // The existing records the lists name, by kind (clusters name theirs in members_).
    List<VertexHandle> existing_vertices_;
    List<EdgeHandle> existing_edges_;
    List<WireHandle> existing_wires_;
    List<FaceHandle> existing_faces_;
    List<ShellHandle> existing_shells_;
    List<CellHandle> existing_cells_;
    List<MemberRef> members_;
    List<std::uint32_t> cluster_end_;
    List<TopologyKind> order_;        // the kind of each new record, in the order they are made
};

// The handles of a written plan's new records, by plan number; a shared edge
// that existed already is that edge.
struct Written {
    template <class T>
    using List = SmallVector<T, 1>;
    List<VertexHandle> vertices;
    List<EdgeHandle> edges;
    List<WireHandle> wires;
    List<FaceHandle> faces;
    List<ShellHandle> shells;
    List<CellHandle> cells;
    List<CellComplexHandle> cell_complexes;
    List<ClusterHandle> clusters;

    template <TopologyKind K>
    Handle<K> handle(PlanRef<K> r) const noexcept {
        if (!r.made()) return r.handle;
        if constexpr (K == TopologyKind::Vertex) return vertices[r.handle.index];
        else if constexpr (K == TopologyKind::Edge) return edges[r.handle.index];
        else if constexpr (K == TopologyKind::Wire) return wires[r.handle.index];
        else if constexpr (K == TopologyKind::Face) return faces[r.handle.index];
        else if constexpr (K == TopologyKind::Shell) return shells[r.handle.index];
        else if constexpr (K == TopologyKind::Cell) return cells[r.handle.index];
        else if constexpr (K == TopologyKind::CellComplex) return cell_complexes[r.handle.index];
        else return clusters[r.handle.index];
    }
};

// Changes to existing records that are made together with a plan's records
// or not at all (cell complex assembly glues the cells it lists). The writer
// holds tables() exclusively from make_room() to apply(): make_room() runs
// with its own checks, before any change, and may throw or poll; apply() runs
// in its change and cannot fail.
class PlanEdits {
public:
    virtual KindSet tables() const noexcept = 0;
    virtual void make_room() = 0;
    virtual void apply() noexcept = 0;

protected:
    ~PlanEdits() = default;
};

// Appends the plan's records (see the top of this file), and makes `edits`
// with them. Refuses a stale existing handle, or a plan number with no
// record, before anything changes.
Written write(TopologyStore& s, WritePlan&& plan, PlanEdits* edits = nullptr);
// write() of a plan of one vertex, with no plan to build or read.
VertexHandle write_vertex(TopologyStore& s, const Point3& point);

// Shared edges of a plan asked for by vertex pair, one per unordered pair.
class SharedEdges {
public:
    explicit SharedEdges(std::size_t expected = 0) : index_(expected) {}
    // The use of the pair's edge walked from a to b.
    EdgeUse use(WritePlan& plan, VertexRef a, VertexRef b);

private:
    struct Key {
        std::uint64_t lo, hi;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return static_cast<std::size_t>(mix_hash(k.lo * 0x9e3779b97f4a7c15ULL ^ k.hi));
        }
    };
    struct Entry {
        EdgeRef edge;
        VertexRef start;
    };
    FlatHashMap<Key, Entry, KeyHash> index_;
};

}  // namespace vf

// The one writer of the store. A WritePlan lists new records of every kind
// in the order they are made, naming their children as existing records or as
// records of the same plan; FaceBatch, FaceCopy, the wire constructors and
// the store's batches build plans and hand them to write().
//
// write() makes a small plan's records one at a time under one hold of their
// tables (direct_write.h), and a large plan's through the plan writer
// (plan_writer.h), which allocates everything the records need before it
// takes a lock and makes them slot by slot, on the pool when there are many.
// Either way the write is whole or nothing: a stale handle, memory running
// out or a stop leaves the store as it was. Identifiers follow the plan's
// order, and the linking rule is the one of plan_links.h: a new record joins
// its children's parent lists (an edge its vertices', once; a wire its
// edges', per use; a face its wires', per use; a shell its faces', per use; a
// cell its shells', per use; a complex its cells', per use), a face joins its
// wires' edges' lists once, and a cell its shells' faces' lists once.
// Clusters join nothing.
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
    static constexpr TopologyKind kind = K;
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

struct Written;
class WritePlan;
class PlanEdits;
namespace detail {
struct PlanLinks;
class PlanWriter;
Written write_directly(TopologyStore& s, WritePlan& plan, PlanEdits* edits);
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
    FaceRef face(WireRef outer, std::span<const WireRef> inner, Dictionary dictionary = {});
    ShellRef shell(std::span<const FaceRef> faces, bool closed);
    CellRef cell(ShellRef outer, std::span<const ShellRef> inner);
    CellComplexRef cell_complex(std::span<const CellRef> cells);
    PlanRef<TopologyKind::Cluster> cluster(std::span<const MemberRef> members);

    // Room for the records of a large plan, ahead of building it: `more` new
    // records by kind, `edge_uses` edges in their wires, `shell_faces` faces
    // in their shells.
    void reserve(const RecordCounts& more, std::size_t edge_uses, std::size_t shell_faces = 0);

    std::size_t count(TopologyKind k) const noexcept;
    // The new records of every kind.
    std::size_t records() const noexcept { return order_.size(); }

    // Records of one kind a plan may make, and entries of one of its lists.
    static constexpr std::uint32_t kPlanNumbers = std::uint32_t{1} << 31;

private:
    friend struct detail::PlanLinks;
    friend class detail::PlanWriter;
    friend Written detail::write_directly(TopologyStore& s, WritePlan& plan, PlanEdits* edits);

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
    const auto& list() const noexcept {
        if constexpr (K == TopologyKind::Vertex) return vertices;
        else if constexpr (K == TopologyKind::Edge) return edges;
        else if constexpr (K == TopologyKind::Wire) return wires;
        else if constexpr (K == TopologyKind::Face) return faces;
        else if constexpr (K == TopologyKind::Shell) return shells;
        else if constexpr (K == TopologyKind::Cell) return cells;
        else if constexpr (K == TopologyKind::CellComplex) return cell_complexes;
        else return clusters;
    }
    template <TopologyKind K>
    Handle<K> handle(PlanRef<K> r) const noexcept {
        return r.made() ? list<K>()[r.handle.index] : r.handle;
    }
};

// Changes to existing records that are made together with a plan's records
// or not at all (cell complex assembly glues the cells it lists). The writer
// holds tables() exclusively from make_room() to apply(): make_room() runs
// once the plan's own links have their room in the lists (so that it may
// count on the room it makes) and may throw or poll, and then nothing of the
// plan is left; apply() runs in the writer's change and cannot fail.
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
// record, leaving the store as it was.
Written write(TopologyStore& s, WritePlan&& plan, PlanEdits* edits = nullptr);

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

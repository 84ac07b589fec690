// Writes of one record or a few, made one at a time under one hold of their
// tables: the store's one-record writers, wires and faces over a ring of
// existing vertices, and small plans (write_plan.h), for which the plan
// writer's steps would cost more than the records. Each record takes its
// identifier, its slot and its parent-list entries as it is made, by the
// linking rule (plan_links.h). A write that stops short (a stale handle,
// memory running out, a stop) removes what it made by the same rule, as roll
// back does, before its tables are let go: no reader sees any of it, and the
// store is as it was. For the code inside topology/ only.
#pragma once

#include <span>
#include <vector>

#include "dictionary/dictionary.h"
#include "topology/plan_links.h"
#include "topology/store_internal.h"

namespace vf::detail {

class DirectWrite {
public:
    // Holds, exclusively, the tables that records of the kinds in `made`
    // change (plan_links.h, tables_changed) and those of `edited`, and the
    // tables of `read` shared (the kinds of the members of new clusters).
    DirectWrite(TopologyStore& s, KindSet made, KindSet read = 0, KindSet edited = 0)
        : s_(s),
          changed_(tables_changed(made)),
          locks_(s, static_cast<KindSet>(changed_ | edited), static_cast<KindSet>(read & ~(changed_ | edited))),
          // Read under the locks: the records of the held tables from this
          // identifier on are this write's.
          first_(NEXT_ID.load(std::memory_order_relaxed)),
          next_(first_) {}
    // Without commit(), removes the records made and gives their identifiers back.
    ~DirectWrite() {
        if (committed_) return;
        remove_made_since(s_, first_, changed_);
        if (!interleaved_) give_back_identifiers(first_, next_);
    }
    DirectWrite(const DirectWrite&) = delete;
    DirectWrite& operator=(const DirectWrite&) = delete;

    VertexHandle vertex(const Point3& p);
    // A new edge, made for sharing (found again by later requests for the
    // pair) or not.
    EdgeHandle edge(VertexHandle start, VertexHandle end, bool shared);
    // The edge made for sharing between the two vertices: an existing one,
    // else a new one.
    EdgeHandle shared_edge(VertexHandle start, VertexHandle end);
    WireHandle wire(std::vector<EdgeHandle> edges, std::vector<bool> orientations, bool closed);
    // The wire Wire::by_vertices makes over the corners: the ring rule
    // (Wire::ring_edges) over edges made for sharing, each walked from the
    // corner it leaves. Refuses fewer than two corners.
    WireHandle ring(std::span<const VertexHandle> corners, bool closed);
    FaceHandle face(WireHandle outer, std::vector<WireHandle> inner, Dictionary dictionary = {});
    ShellHandle shell(std::vector<FaceHandle> faces, bool closed);
    CellHandle cell(ShellHandle outer, std::vector<ShellHandle> inner);
    CellComplexHandle cell_complex(std::vector<CellHandle> cells);
    // Refuses a member that names no record before the cluster is made.
    ClusterHandle cluster(std::vector<AnyHandle> members);

    // What was made stays.
    void commit() noexcept { committed_ = true; }

    // The edge's start (the edge is in a held table).
    VertexHandle start_of(EdgeHandle e) const noexcept;

private:
    // edge() once both vertices are checked.
    EdgeHandle checked_edge(VertexHandle start, VertexHandle end, bool shared);
    // A new record of kind K in the table's next slot, with its identifier,
    // filled by fill(record) (which must not throw), then linked into its
    // children's parent lists.
    template <TopologyKind K, class Fill>
    Handle<K> make(Fill&& fill);

    TopologyStore& s_;
    const KindSet changed_;
    TableLocks locks_;
    const TopologyId first_;  // the first identifier this write may draw
    TopologyId next_;         // one past the last identifier drawn
    bool interleaved_ = false;  // another writer drew an identifier between two of these
    bool committed_ = false;
};

// write() of a plan, its records made in plan order by a DirectWrite, and
// `edits` made with them.
Written write_directly(TopologyStore& s, WritePlan& plan, PlanEdits* edits);

}  // namespace vf::detail

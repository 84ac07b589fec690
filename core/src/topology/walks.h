// Walks below a record under a view the caller holds: every record reached
// is read once, in place, and handed to a visitor; nothing is copied or
// locked again. The downward queries of every kind (Face::vertices,
// Cell::edges, CellComplex::faces, ...) are these walks, with repeats
// dropped where the query drops them (Distinct). Long walks poll
// (utilities/interrupt.h): they read before a change, never inside one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "topology/store.h"
#include "topology/views.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"

namespace vf::Walk {

// The vertex walk of a wire: each edge's entry vertex (its start when walked
// forward, else its end; a missing flag walks forward), and an open wire's
// far end.
template <KindSet M, class Visit>
void wire_vertices(ViewRef<M> v, WireHandle w, Visit&& visit) {
    const WireRecord& r = v.at(w);
    // The record does not change under the view: its lists are read in place.
    const EdgeHandle* edges = r.edges.data();
    const std::size_t n = r.edges.size(), flags = r.orientations.size();
    interrupt::for_polling(n, [&](std::size_t i) {
        const EdgeRecord& e = v.at(edges[i]);
        const bool forward = i < flags ? r.orientations[i] : true;
        visit(forward ? e.start : e.end);
    });
    if (n > 0 && !r.closed) {
        const EdgeRecord& e = v.at(r.edges[n - 1]);
        const bool forward = r.orientations.empty() ? true : r.orientations.back();
        visit(forward ? e.end : e.start);
    }
}

// A face's wires, outer first; a cell's shells, outer first.
template <KindSet M, class Visit>
void face_wires(ViewRef<M> v, FaceHandle f, Visit&& visit) {
    const FaceRecord& r = v.at(f);
    visit(r.outer_wire);
    const WireHandle* inner = r.inner_wires.data();
    interrupt::for_polling<6>(r.inner_wires.size(), [&](std::size_t i) { visit(inner[i]); });
}
template <KindSet M, class Visit>
void cell_shells(ViewRef<M> v, CellHandle c, Visit&& visit) {
    const CellRecord& r = v.at(c);
    visit(r.outer_shell);
    for (ShellHandle sh : r.inner_shells) visit(sh);
}

// Every record of kind To below h, in walk order, repeats kept: the record
// itself when it is of kind To; an edge's start, then its end; a wire's
// edges, or its vertex walk; a face's wires, outer first, and what lies below
// them; a shell's faces; a cell's shells, outer first; a complex's cells.
// Kinds above From, and clusters, give nothing.
template <TopologyKind To, TopologyKind From, KindSet M, class Visit>
void below(ViewRef<M> v, Handle<From> h, Visit&& visit) {
    using K = TopologyKind;
    if constexpr (From == To) {
        visit(h);
    } else if constexpr (static_cast<int>(To) > static_cast<int>(From) || From == K::Cluster) {
        return;
    } else if constexpr (From == K::Edge) {
        const EdgeRecord& r = v.at(h);
        visit(r.start);
        visit(r.end);
    } else if constexpr (From == K::Wire) {
        if constexpr (To == K::Vertex) {
            wire_vertices(v, h, visit);
        } else {
            const std::vector<EdgeHandle>& list = v.at(h).edges;
            const EdgeHandle* edges = list.data();
            interrupt::for_polling(list.size(), [&](std::size_t i) { visit(edges[i]); });
        }
    } else if constexpr (From == K::Face) {
        face_wires(v, h, [&](WireHandle w) { below<To>(v, w, visit); });
    } else if constexpr (From == K::Shell) {
        // Faces in blocks of 64 between polls: a face's own walk polls only
        // when it is long, so a shell of small faces polls per block.
        const std::vector<FaceHandle>& list = v.at(h).faces;
        const FaceHandle* faces = list.data();
        interrupt::for_polling<6>(list.size(), [&](std::size_t i) { below<To>(v, faces[i], visit); });
    } else if constexpr (From == K::Cell) {
        cell_shells(v, h, [&](ShellHandle sh) { below<To>(v, sh, visit); });
    } else {
        const std::vector<CellHandle>& list = v.at(h).cells;
        const CellHandle* cells = list.data();
        interrupt::for_polling<2>(list.size(), [&](std::size_t i) { below<To>(v, cells[i], visit); });
    }
}

// First occurrences of handles of one table: a bit per index when the
// indices lie close together (as the records of one entity mostly do), else
// a hash set. Kept by the caller from call to call, so that its room is
// reused.
template <class H>
class Distinct {
public:
    // Keeps the first occurrence of each handle of `list`, in place. Handles
    // come from records read under a view, so one index names one record.
    void keep_first(std::vector<H>& list) {
        if (list.size() < 2) return;
        H* items = list.data();
        std::uint32_t lo = items[0].index, hi = items[0].index;
        interrupt::for_polling(list.size(), [&](std::size_t i) {
            lo = std::min(lo, items[i].index);
            hi = std::max(hi, items[i].index);
        });
        const std::uint64_t span = std::uint64_t(hi) - lo + 1;
        std::size_t kept = 0;
        if (list.size() <= 16) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept), list[i]) ==
                    list.begin() + static_cast<std::ptrdiff_t>(kept))
                    list[kept++] = list[i];
        } else if (span <= 64 * std::uint64_t(list.size())) {
            bits_.assign(static_cast<std::size_t>((span + 63) / 64), 0);
            std::uint64_t* bits = bits_.data();
            interrupt::for_polling(list.size(), [&](std::size_t k) {
                const H h = items[k];
                const std::uint32_t i = h.index - lo;
                std::uint64_t& word = bits[i / 64];
                const std::uint64_t bit = std::uint64_t{1} << (i % 64);
                if (word & bit) return;
                word |= bit;
                items[kept++] = h;
            });
        } else {
            FlatHashSet<H> seen(list.size());
            interrupt::for_polling(list.size(), [&](std::size_t k) {
                if (seen.insert(items[k])) items[kept++] = items[k];
            });
        }
        list.resize(kept);
    }

private:
    std::vector<std::uint64_t> bits_;
};

// The records of kind To below h (Walk::below), into `out` (cleared first),
// with or without repeats.
template <TopologyKind To, TopologyKind From, KindSet M>
void collect(ViewRef<M> v, Handle<From> h, std::vector<Handle<To>>& out) {
    out.clear();
    below<To>(v, h, [&](Handle<To> x) { out.push_back(x); });
}
template <TopologyKind To, TopologyKind From, KindSet M>
std::vector<Handle<To>> all(ViewRef<M> v, Handle<From> h) {
    std::vector<Handle<To>> out;
    collect<To>(v, h, out);
    return out;
}
template <TopologyKind To, TopologyKind From, KindSet M>
std::vector<Handle<To>> distinct(ViewRef<M> v, Handle<From> h) {
    std::vector<Handle<To>> out = all<To>(v, h);
    Distinct<Handle<To>>().keep_first(out);
    return out;
}

// The same, each under a view of h's kind and every kind below it, taken
// for the call.
template <TopologyKind To, TopologyKind From>
std::vector<Handle<To>> all_below(const TopologyStore& s, Handle<From> h) {
    ViewBelow<From> v(s);
    return all<To>(v, h);
}
template <TopologyKind To, TopologyKind From>
std::vector<Handle<To>> distinct_below(const TopologyStore& s, Handle<From> h) {
    ViewBelow<From> v(s);
    return distinct<To>(v, h);
}

}  // namespace vf::Walk

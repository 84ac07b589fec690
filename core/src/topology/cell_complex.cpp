#include "topology/cell_complex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "topology/cell.h"
#include "topology/shell.h"
#include "topology/store_internal.h"
#include "topology/walks.h"
#include "utilities/interrupt.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc) {
    return read_record(s, cc, [](const CellComplexRecord& r) { return r.cells; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc) {
    ReadView<TopologyKind::CellComplex, TopologyKind::Cell, TopologyKind::Shell> v(s);
    return Walk::distinct<TopologyKind::Face>(v, cc);
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc) {
    return Walk::distinct_below<TopologyKind::Edge>(s, cc);
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc) {
    return Walk::distinct_below<TopologyKind::Vertex>(s, cc);
}

namespace {

// A vertex position rounded to micro-units per axis.
struct PositionKey {
    std::int64_t x = 0, y = 0, z = 0;
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
};

struct PositionKeyHash {
    std::size_t operator()(const PositionKey& k) const noexcept {
        std::uint64_t h = mix_hash(static_cast<std::uint64_t>(k.x));
        h = mix_hash(h ^ static_cast<std::uint64_t>(k.y));
        return static_cast<std::size_t>(mix_hash(h ^ static_cast<std::uint64_t>(k.z)));
    }
};

// x * 1e6 rounded half away from zero, saturated to 64 bits; NaN gives 0.
std::int64_t micro_units(double v) {
    const double r = std::round(v * 1000000.0);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

PositionKey position_key(Point3 p) { return {micro_units(p.x), micro_units(p.y), micro_units(p.z)}; }

// A map keyed by handles of one table. When the keys' indices lie in a range
// not much wider than their number, a plain array over that range serves (a
// few bytes per key, walked with few cache misses on large complexes);
// otherwise a hash map. Within one store an index names one record.
template <class H, class V>
class IndexMap {
public:
    IndexMap(std::uint32_t lowest, std::uint32_t highest, std::size_t expected) : base_(lowest) {
        const std::uint64_t span = std::uint64_t(highest) - lowest + 1;
        if (lowest <= highest && span <= 8 * std::uint64_t(expected) + 1024) dense_.resize(span);
        else hashed_.reserve(expected);
    }
    // Inserts or overwrites; true when the key was new. Keys outside the
    // array's range go to the hash map.
    bool insert_or_assign(H key, V value) {
        if (!in_range(key)) return hashed_.insert_or_assign(key, value);
        std::optional<V>& slot = dense_[key.index - base_];
        const bool fresh = !slot;
        slot = value;
        return fresh;
    }
    const V* find(H key) const {
        if (!in_range(key)) return hashed_.find(key);
        const std::optional<V>& slot = dense_[key.index - base_];
        return slot ? &*slot : nullptr;
    }

private:
    bool in_range(H key) const { return key.index >= base_ && key.index - base_ < dense_.size(); }

    std::uint32_t base_;
    std::vector<std::optional<V>> dense_;
    FlatHashMap<H, V> hashed_;
};

template <class H>
std::pair<std::uint32_t, std::uint32_t> index_range(const std::vector<H>& handles) {
    std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max(), highest = 0;
    for (const H& h : handles) {
        lowest = std::min(lowest, h.index);
        highest = std::max(highest, h.index);
    }
    return {lowest, highest};
}

using MergeTable = IndexMap<VertexHandle, VertexHandle>;

// What assembly needs of every face of the listed cells, read once before
// anything is written: its vertex walk (Face::vertices order) and its edges
// (Face::edges, repeats kept).
class FaceTable {
public:
    // `faces`: the faces about to be read, for the size of the index.
    FaceTable(const TopologyStore& s, const std::vector<FaceHandle>& faces)
        : s_(s), index_(index_range(faces).first, index_range(faces).second, faces.size()) {}

    // Read under the caller's view.
    std::uint32_t index_of(Below<TopologyKind::Face> view, FaceHandle f) {
        if (const std::uint32_t* i = index_.find(f)) return *i;
        const auto i = static_cast<std::uint32_t>(entries_.size());
        Entry& e = entries_.emplace_back();
        read(view, f, e);
        index_.insert_or_assign(f, i);
        return i;
    }

    std::uint32_t index_of(FaceHandle f) {
        if (const std::uint32_t* i = index_.find(f)) return *i;
        ViewBelow<TopologyKind::Face> view(s_);
        return index_of(view, f);
    }

    std::size_t size() const { return entries_.size(); }
    std::span<const VertexHandle> vertices(std::uint32_t i) const {
        const Entry& e = entries_[i];
        return {vertices_.data() + e.vertex_begin, vertices_.data() + e.vertex_end};
    }
    std::span<const EdgeHandle> edges(std::uint32_t i) const {
        const Entry& e = entries_[i];
        return {edges_.data() + e.edge_begin, edges_.data() + e.edge_end};
    }
    // Every vertex use, face by face in the order the faces were first read.
    const std::vector<VertexHandle>& vertex_uses() const { return vertices_; }
    const std::vector<EdgeHandle>& edge_uses() const { return edges_; }

private:
    struct Entry {
        std::uint32_t vertex_begin = 0, vertex_end = 0, edge_begin = 0, edge_end = 0;
    };

    void read(Below<TopologyKind::Face> view, FaceHandle f, Entry& e) {
        e.vertex_begin = static_cast<std::uint32_t>(vertices_.size());
        e.edge_begin = static_cast<std::uint32_t>(edges_.size());
        if (seen_.size() > 0) seen_.clear();
        Walk::face_wires(view, f, [&](WireHandle w) {
            for (EdgeHandle edge : view.at(w).edges) edges_.push_back(edge);
            Walk::wire_vertices(view, w, [&](VertexHandle v) { add_vertex(v, e.vertex_begin); });
        });
        e.vertex_end = static_cast<std::uint32_t>(vertices_.size());
        e.edge_end = static_cast<std::uint32_t>(edges_.size());
    }

    // Face::vertices order without repeats. Most faces have a handful of
    // vertices: those are checked by a scan, larger ones through a set.
    void add_vertex(VertexHandle v, std::uint32_t begin) {
        const std::size_t count = vertices_.size() - begin;
        if (count < kScanLimit) {
            if (std::find(vertices_.begin() + begin, vertices_.end(), v) != vertices_.end()) return;
            vertices_.push_back(v);
            return;
        }
        if (count == kScanLimit && seen_.size() == 0)
            for (std::size_t k = begin; k < vertices_.size(); ++k) seen_.insert(vertices_[k]);
        if (seen_.insert(v)) vertices_.push_back(v);
    }
    static constexpr std::size_t kScanLimit = 16;

    const TopologyStore& s_;
    IndexMap<FaceHandle, std::uint32_t> index_;
    std::vector<Entry> entries_;
    std::vector<VertexHandle> vertices_;
    std::vector<EdgeHandle> edges_;
    FlatHashSet<VertexHandle> seen_;
};

// The listed cells' shells, each with its faces as FaceTable indices.
struct CellShells {
    CellHandle cell;
    std::vector<std::pair<ShellHandle, std::vector<std::uint32_t>>> shells;
};

// The cells' shells and the faces they list, read first so that the face
// table can be sized; then every face, once. Tables are held shared per cell
// (taken in the store's order) rather than per record.
std::vector<CellShells> read_cells(const TopologyStore& s, const std::vector<CellHandle>& cells,
                                   std::optional<FaceTable>& table) {
    std::vector<CellShells> out;
    out.reserve(cells.size());
    std::vector<FaceHandle> faces;
    {
        ReadView<TopologyKind::Cell, TopologyKind::Shell> view(s);
        for (CellHandle c : cells) {
            CellShells& cs = out.emplace_back();
            cs.cell = c;
            Walk::cell_shells(view, c, [&](ShellHandle sh) {
                const std::vector<FaceHandle>& list = view.at(sh).faces;
                cs.shells.emplace_back(sh, std::vector<std::uint32_t>(list.size()));
                faces.insert(faces.end(), list.begin(), list.end());
            });
        }
    }
    table.emplace(s, faces);
    std::size_t next = 0;
    for (CellShells& cs : out) {
        interrupt::poll();
        ViewBelow<TopologyKind::Face> view(s);
        for (auto& [sh, indices] : cs.shells)
            for (std::uint32_t& i : indices) i = table->index_of(view, faces[next++]);
    }
    return out;
}

// The rounded positions met so far, numbered in the order they are met, with
// the canonical vertex of each (the first vertex seen there), and the number
// of every vertex's position. Faces are then compared by the sorted numbers
// of their positions: merged vertices share their canonical vertex's number.
class Positions {
public:
    Positions(const TopologyStore& s, const FaceTable& table)
        : s_(s),
          number_(index_range(table.vertex_uses()).first, index_range(table.vertex_uses()).second,
                  table.vertex_uses().size() / 3) {}

    // Numbers every vertex of the faces read so far, in the order of the face
    // table, which is the order of the cells and of their vertex walks (a face
    // shared by two cells adds nothing new the second time). A vertex at the
    // position of an earlier, different vertex is mapped to that vertex.
    void number_all(const FaceTable& table, MergeTable& merge, std::size_t& merged) {
        ReadView<TopologyKind::Vertex> view(s_);
        for (VertexHandle v : table.vertex_uses()) number(view, v, &merge, &merged);
    }

    // The face's sorted, distinct position numbers (a face read after the
    // merge sees canonical vertices only, and maps nothing).
    void face_key(const FaceTable& table, std::uint32_t face, std::vector<std::uint32_t>& key) {
        key.clear();
        for (VertexHandle v : table.vertices(face)) {
            if (const std::uint32_t* n = number_.find(v)) {
                key.push_back(*n);
            } else {
                ReadView<TopologyKind::Vertex> view(s_);
                key.push_back(number(view, v, nullptr, nullptr));
            }
        }
        std::sort(key.begin(), key.end());
        key.erase(std::unique(key.begin(), key.end()), key.end());
    }

private:
    std::uint32_t number(Below<TopologyKind::Vertex> view, VertexHandle v, MergeTable* merge, std::size_t* merged) {
        if (const std::uint32_t* n = number_.find(v)) return *n;
        const PositionKey key = position_key(view.point(v));
        std::uint32_t n;
        if (const std::uint32_t* known = position_.find(key)) {
            n = *known;
            if (merge && merge->insert_or_assign(v, canonical_[n])) ++*merged;
        } else {
            n = static_cast<std::uint32_t>(canonical_.size());
            position_.insert_or_assign(key, n);
            canonical_.push_back(v);
        }
        number_.insert_or_assign(v, n);
        return n;
    }

    const TopologyStore& s_;
    IndexMap<VertexHandle, std::uint32_t> number_;
    FlatHashMap<PositionKey, std::uint32_t, PositionKeyHash> position_;
    std::vector<VertexHandle> canonical_;
};

// Every edge of the cells now ends at canonical vertices, and each canonical
// vertex lists the edges rewired onto it so that upward queries find them.
void rewire_edges(TopologyStore& s, const std::vector<CellShells>& cells, const FaceTable& table,
                  const MergeTable& merge) {
    std::vector<EdgeHandle> edges;
    edges.reserve(table.edge_uses().size() / 2);
    auto [lowest, highest] = index_range(table.edge_uses());
    IndexMap<EdgeHandle, bool> seen(lowest, highest, table.edge_uses().size() / 2);
    for (const CellShells& c : cells)
        for (const auto& [sh, faces] : c.shells)
            for (std::uint32_t f : faces)
                for (EdgeHandle e : table.edges(f))
                    if (seen.insert_or_assign(e, true)) edges.push_back(e);
    // How many rewired edge ends each canonical vertex takes, read first, so
    // that their lists are made room for before any edge changes.
    std::vector<std::pair<VertexHandle, std::uint32_t>> targets;
    {
        ReadView<TopologyKind::Edge> view(s);
        FlatHashMap<VertexHandle, std::uint32_t> count;
        for (EdgeHandle e : edges) {
            const EdgeRecord& r = view.at(e);
            for (VertexHandle end : {r.start, r.end})
                if (const VertexHandle* to = merge.find(end)) {
                    std::uint32_t* n = count.find(*to);
                    if (n) ++*n;
                    else count.insert_or_assign(*to, 1);
                }
        }
        count.for_each_key([&](VertexHandle v) { targets.emplace_back(v, *count.find(v)); });
    }
    // Later add_edge calls must check a map hit against the edge's current ends.
    s.edges_rewired.store(true, std::memory_order_release);
    // Face geometry kept from before, or read while the ends change, is stale.
    s.geometry_epoch.fetch_add(1, std::memory_order_acq_rel);
    {
        detail::EditView<kKinds<TopologyKind::Edge, TopologyKind::Vertex>> edit(s);
        for (const auto& [v, n] : targets) {
            auto& list = edit.at(v).edges;
            list.reserve(list.size() + n);
        }
        for (EdgeHandle e : edges) {
            EdgeRecord& r = edit.at(e);
            if (const VertexHandle* to = merge.find(r.start)) {
                r.start = *to;
                edit.at(*to).edges.push_back_unique(e);
            }
            if (const VertexHandle* to = merge.find(r.end)) {
                r.end = *to;
                edit.at(*to).edges.push_back_unique(e);
            }
        }
        // Moved on before the locks are let go: whoever reads the new ends
        // also reads the new epoch, and never takes a copy kept from before.
        s.geometry_epoch.fetch_add(1, std::memory_order_acq_rel);
    }
}

// First face seen per face key. Keyed by a digest of the key; a digest that
// collides with a different key moves on to the next digest in its chain.
class FaceKeyTable {
public:
    // The face recorded for `key`, or `f` after recording it.
    FaceHandle first_with(const std::vector<std::uint32_t>& key, FaceHandle f) {
        std::uint64_t digest = key.size();
        for (std::uint32_t k : key) digest = mix_hash(digest ^ k);
        for (;; digest = mix_hash(digest + 1)) {
            const std::uint32_t* entry = slots_.find(digest);
            if (!entry) {
                slots_.insert_or_assign(digest, static_cast<std::uint32_t>(faces_.size()));
                faces_.push_back({static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), f});
                keys_.insert(keys_.end(), key.begin(), key.end());
                return f;
            }
            const Recorded& r = faces_[*entry];
            if (std::ranges::equal(std::span(keys_.data() + r.begin, r.size), key)) return r.face;
        }
    }

private:
    struct Recorded {
        std::uint32_t begin, size;
        FaceHandle face;
    };
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> slots_;
    std::vector<Recorded> faces_;
    std::vector<std::uint32_t> keys_;
};

// A face over the same rounded positions as an earlier one is replaced by
// that earlier face in the shell being walked.
void share_faces(TopologyStore& s, const std::vector<CellShells>& cells, FaceTable& table, Positions& positions) {
    FaceKeyTable first_face;
    FlatHashMap<FaceHandle, FaceHandle> replace;
    std::vector<FaceHandle> survivors;  // in the order their replacements were found
    std::vector<std::uint32_t> key;
    for (const CellShells& c : cells) {
        for (const auto& shell : c.shells) {
            const ShellHandle sh = shell.first;
            // The shell's list as it is now: an earlier walk of the same shell
            // (a cell listed twice) may have replaced faces in it.
            const std::vector<FaceHandle> faces = Shell::faces(s, sh);
            if (replace.size() > 0) replace.clear();
            survivors.clear();
            for (FaceHandle f : faces) {
                positions.face_key(table, table.index_of(f), key);
                if (key.size() < 3) continue;
                const FaceHandle g = first_face.first_with(key, f);
                if (!(g == f) && replace.insert_or_assign(f, g)) survivors.push_back(g);
            }
            if (survivors.empty()) continue;
            {
                detail::EditView<kKinds<TopologyKind::Shell>> edit(s);
                for (FaceHandle& f : edit.at(sh).faces)
                    if (const FaceHandle* g = replace.find(f)) f = *g;
            }
            detail::EditView<kKinds<TopologyKind::Face>> edit(s);
            // Room first: each survivor takes at most one more cell and shell.
            for (FaceHandle g : survivors) {
                FaceRecord& r = edit.at(g);
                r.cells.reserve(r.cells.size() + 1);
                r.shells.reserve(r.shells.size() + 1);
            }
            for (FaceHandle g : survivors) {
                FaceRecord& r = edit.at(g);
                r.cells.push_back_unique(c.cell);
                r.shells.push_back_unique(sh);
            }
        }
    }
}

}  // namespace

CellComplexHandle by_cells(TopologyStore& s, std::vector<CellHandle> cells) {
    if (!cells.empty()) {
        // Read everything first: a stale handle is refused before anything changes.
        std::optional<FaceTable> slot;
        const std::vector<CellShells> read = read_cells(s, cells, slot);
        FaceTable& table = *slot;
        // Coincident vertices: the first one seen at a rounded position stays.
        Positions positions(s, table);
        auto [lowest, highest] = index_range(table.vertex_uses());
        MergeTable merge(lowest, highest, table.vertex_uses().size() / 3);
        std::size_t merged = 0;
        positions.number_all(table, merge, merged);
        interrupt::poll();  // the last point at which stopping changes nothing
        if (merged > 0) rewire_edges(s, read, table, merge);
        share_faces(s, read, table, positions);
    }
    return s.add_cell_complex(std::move(cells));
}

}  // namespace vf::CellComplex

// CellComplex::by_cells: the cells are read and glued on copies (vertices at
// one rounded position merged, faces over the same positions shared), then
// the complex's record is written with the edits in one step.
#include "topology/cell_complex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "topology/store_internal.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/write_plan.h"
#include "utilities/interrupt.h"

namespace vf::CellComplex {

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

// Each merged-away vertex and the number of its position (Positions), whose
// canonical vertex takes its place.
using MergeTable = IndexMap<VertexHandle, std::uint32_t>;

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
        e.face = f;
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
    FaceHandle face(std::uint32_t i) const { return entries_[i].face; }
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
        FaceHandle face;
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
    // position of an earlier, different vertex goes into `merge`, and into
    // `merged` in the order met.
    void number_all(const FaceTable& table, MergeTable& merge, std::vector<VertexHandle>& merged) {
        ReadView<TopologyKind::Vertex> view(s_);
        std::size_t step = 0;
        for (VertexHandle v : table.vertex_uses()) {
            interrupt::poll_every(step++);
            number(view, v, &merge, &merged);
        }
    }

    std::uint32_t count() const noexcept { return static_cast<std::uint32_t>(canonical_.size()); }
    VertexHandle canonical(std::uint32_t n) const noexcept { return canonical_[n]; }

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
    std::uint32_t number(Below<TopologyKind::Vertex> view, VertexHandle v, MergeTable* merge,
                         std::vector<VertexHandle>* merged) {
        if (const std::uint32_t* n = number_.find(v)) return *n;
        const PositionKey key = position_key(view.point(v));
        std::uint32_t n;
        if (const std::uint32_t* known = position_.find(key)) {
            n = *known;
            if (merge && merge->insert_or_assign(v, n)) merged->push_back(v);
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

// First face seen per face key. Keyed by a digest of the key; a digest that
// collides with a different key moves on to the next digest in its chain.
class FaceKeyTable {
public:
    // The face (a FaceTable index) recorded for `key`, or `f` after recording it.
    std::uint32_t first_with(const std::vector<std::uint32_t>& key, std::uint32_t f) {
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
        std::uint32_t begin, size, face;
    };
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> slots_;
    std::vector<Recorded> faces_;
    std::vector<std::uint32_t> keys_;
};

// Items grouped by a key below a bound, each group in the order its items
// were added (a counting sort): what each canonical vertex and each kept face
// gains, so that the edit reaches each record once.
class Groups {
public:
    void add(std::uint32_t key, std::uint32_t item) { added_.push_back({key, item}); }

    // Groups what was added; keys below `keys`.
    void group(std::uint32_t keys) {
        begin_.assign(std::size_t(keys) + 1, 0);
        for (const auto& [key, item] : added_) ++begin_[key + 1];
        for (std::uint32_t k = 0; k < keys; ++k) begin_[k + 1] += begin_[k];
        items_.resize(added_.size());
        std::vector<std::uint32_t> next(begin_.begin(), begin_.end() - 1);
        std::size_t step = 0;
        for (const auto& [key, item] : added_) {
            interrupt::poll_every(step++);
            items_[next[key]++] = item;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(added_);
    }

    bool empty() const noexcept { return items_.empty(); }
    std::uint32_t keys() const noexcept { return begin_.empty() ? 0 : static_cast<std::uint32_t>(begin_.size() - 1); }
    std::span<const std::uint32_t> of(std::uint32_t key) const noexcept {
        return {items_.data() + begin_[key], items_.data() + begin_[key + 1]};
    }

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> added_;
    std::vector<std::uint32_t> begin_, items_;
};

// What assembly changes in the listed cells, decided on copies before
// anything is written, then made in the writer's change together with the
// complex's record (PlanEdits): all of it, or, when the call fails or is
// stopped before, none of it.
class Gluing final : public PlanEdits {
public:
    Gluing(TopologyStore& s, const FaceTable& table, const Positions& positions)
        : s_(s), table_(table), positions_(positions) {}

    // No edge is to end at a merged-away vertex any more, and each canonical
    // vertex to list the edges rewired onto it, so that upward queries find
    // them: the cells' edges in the order met, then any other edge listed on
    // a merged-away vertex. Those others belong to records glued to the cells
    // before (a neighbour whose edges an earlier assembly rewired onto these
    // cells' vertices, the other edges of a cell whose face these cells
    // share) or built on them since; left behind, such a record would reach
    // one position through two vertex records and stop being closed.
    void rewire(const std::vector<CellShells>& cells, const MergeTable& merge, const std::vector<VertexHandle>& merged) {
        edges_.reserve(table_.edge_uses().size() / 2);
        auto [lowest, highest] = index_range(table_.edge_uses());
        IndexMap<EdgeHandle, bool> seen(lowest, highest, table_.edge_uses().size() / 2);
        for (const CellShells& c : cells) {
            interrupt::poll();
            for (const auto& [sh, faces] : c.shells)
                for (std::uint32_t f : faces)
                    for (EdgeHandle e : table_.edges(f))
                        if (seen.insert_or_assign(e, true)) edges_.push_back(e);
        }
        {
            // A vertex lists every edge that ends at it (and keeps those
            // rewired off it, which the ends read below leave alone).
            ReadView<TopologyKind::Vertex> view(s_);
            for (std::size_t i = 0; i < merged.size(); ++i) {
                interrupt::poll_every(i);
                for (EdgeHandle e : view.at(merged[i]).edges)
                    if (seen.insert_or_assign(e, true)) edges_.push_back(e);
            }
        }
        {
            ReadView<TopologyKind::Edge> view(s_);
            for (std::uint32_t i = 0; i < edges_.size(); ++i) {
                interrupt::poll_every(i);
                const EdgeRecord& r = view.at(edges_[i]);
                const std::uint32_t* start = merge.find(r.start);
                const std::uint32_t* end = merge.find(r.end);
                if (!start && !end) continue;
                moves_.push_back({i, start ? *start : kStays, end ? *end : kStays});
                if (start) vertex_gains_.add(*start, i);
                if (end) vertex_gains_.add(*end, i);
            }
        }
        vertex_gains_.group(positions_.count());
    }

    // A face over the same rounded positions as an earlier one is to be
    // replaced by that earlier face in the shell being walked, and the earlier
    // face to list that shell and its cell. Walked on copies of the shells'
    // lists: a shell walked again (a cell listed twice) sees the replacements
    // of its earlier walk.
    void share_faces(const std::vector<CellShells>& cells, Positions& positions) {
        FaceKeyTable first_face;
        FlatHashMap<ShellHandle, std::uint32_t> changed;  // into lists_
        FlatHashMap<std::uint32_t, std::uint32_t, PairHash> replace;
        std::vector<std::uint32_t> list, key;
        for (const CellShells& c : cells) {
            interrupt::poll();
            for (const auto& [sh, read] : c.shells) {
                const std::uint32_t* was = changed.find(sh);
                if (was) {
                    const ShellList& l = lists_[*was];
                    list.assign(lists_faces_.begin() + l.begin, lists_faces_.begin() + l.begin + l.size);
                } else {
                    list = read;
                }
                if (replace.size() > 0) replace.clear();
                const auto walk = static_cast<std::uint32_t>(walks_.size());
                for (std::uint32_t f : list) {
                    positions.face_key(table_, f, key);
                    if (key.size() < 3) continue;
                    const std::uint32_t g = first_face.first_with(key, f);
                    if (g != f && replace.insert_or_assign(f, g)) face_gains_.add(g, walk);
                }
                if (replace.size() == 0) continue;
                for (std::uint32_t& f : list)
                    if (const std::uint32_t* g = replace.find(f)) f = *g;
                if (was) {
                    std::copy(list.begin(), list.end(), lists_faces_.begin() + lists_[*was].begin);
                } else {
                    changed.insert_or_assign(sh, static_cast<std::uint32_t>(lists_.size()));
                    lists_.push_back({sh, static_cast<std::uint32_t>(lists_faces_.size()),
                                      static_cast<std::uint32_t>(list.size())});
                    lists_faces_.insert(lists_faces_.end(), list.begin(), list.end());
                }
                walks_.push_back({c.cell, sh});
            }
        }
        face_gains_.group(static_cast<std::uint32_t>(table_.size()));
    }

    bool empty() const noexcept { return moves_.empty() && walks_.empty(); }

    KindSet tables() const noexcept override {
        KindSet kinds = 0;
        if (!moves_.empty()) kinds |= kKinds<TopologyKind::Edge, TopologyKind::Vertex>;
        if (!walks_.empty()) kinds |= kKinds<TopologyKind::Shell, TopologyKind::Face>;
        return kinds;
    }

    // Every record the edits change is checked, and every parent list they
    // extend given room, before any change.
    void make_room() override {
        Table<TopologyKind::Edge>& edges = detail::Tables::of<TopologyKind::Edge>(s_);
        Table<TopologyKind::Vertex>& vertices = detail::Tables::of<TopologyKind::Vertex>(s_);
        Table<TopologyKind::Shell>& shells = detail::Tables::of<TopologyKind::Shell>(s_);
        Table<TopologyKind::Face>& faces = detail::Tables::of<TopologyKind::Face>(s_);
        std::size_t step = 0;
        for (const Move& m : moves_) {
            interrupt::poll_every(step++);
            edges.at(edges_[m.edge]);
        }
        for (std::uint32_t n = 0; n < vertex_gains_.keys(); ++n) {
            interrupt::poll_every(n);
            const std::size_t gains = vertex_gains_.of(n).size();
            if (gains == 0) continue;
            auto& list = vertices.at(positions_.canonical(n)).edges;
            list.reserve(static_cast<std::uint32_t>(list.size() + gains));
        }
        for (const ShellList& l : lists_) shells.at(l.shell);
        // Each walk that keeps a face adds at most one cell and one shell to it.
        for (std::uint32_t g = 0; g < face_gains_.keys(); ++g) {
            interrupt::poll_every(g);
            const std::size_t gains = face_gains_.of(g).size();
            if (gains == 0) continue;
            FaceRecord& r = faces.at(table_.face(g));
            r.cells.reserve(static_cast<std::uint32_t>(r.cells.size() + gains));
            r.shells.reserve(static_cast<std::uint32_t>(r.shells.size() + gains));
        }
        interrupt::poll();  // the last point at which stopping changes nothing
    }

    void apply() noexcept override {
        auto& edges = detail::Tables::of<TopologyKind::Edge>(s_).records;
        auto& vertices = detail::Tables::of<TopologyKind::Vertex>(s_).records;
        auto& shells = detail::Tables::of<TopologyKind::Shell>(s_).records;
        auto& faces = detail::Tables::of<TopologyKind::Face>(s_).records;
        if (!moves_.empty()) {
            // Later add_edge calls must check a found edge against its current ends.
            s_.edges_rewired.store(true, std::memory_order_release);
            // Face geometry kept from before is stale.
            s_.geometry_epoch.fetch_add(1, std::memory_order_acq_rel);
            for (const Move& m : moves_) {
                EdgeRecord& r = edges[edges_[m.edge].index];
                if (m.start != kStays) r.start = positions_.canonical(m.start);
                if (m.end != kStays) r.end = positions_.canonical(m.end);
            }
            for (std::uint32_t n = 0; n < vertex_gains_.keys(); ++n) {
                const std::span<const std::uint32_t> gains = vertex_gains_.of(n);
                if (gains.empty()) continue;
                auto& list = vertices[positions_.canonical(n).index].edges;
                for (std::uint32_t i : gains) list.push_back_unique(edges_[i]);
            }
            // Moved on again before the locks are let go: whoever reads the new
            // ends also reads the new epoch, and never takes a copy kept from
            // before.
            s_.geometry_epoch.fetch_add(1, std::memory_order_acq_rel);
        }
        for (const ShellList& l : lists_) {
            std::vector<FaceHandle>& list = shells[l.shell.index].faces;
            for (std::uint32_t k = 0; k < l.size; ++k) list[k] = table_.face(lists_faces_[l.begin + k]);
        }
        for (std::uint32_t g = 0; g < face_gains_.keys(); ++g) {
            const std::span<const std::uint32_t> gains = face_gains_.of(g);
            if (gains.empty()) continue;
            FaceRecord& r = faces[table_.face(g).index];
            for (std::uint32_t w : gains) {
                r.cells.push_back_unique(walks_[w].cell);
                r.shells.push_back_unique(walks_[w].shell);
            }
        }
    }

private:
    // An edge whose ends move: its place in edges_, and the position number
    // of each end's new vertex (kStays: the end stays).
    struct Move {
        std::uint32_t edge, start, end;
    };
    static constexpr std::uint32_t kStays = ~std::uint32_t{0};
    // A shell's face list as it is to be (FaceTable indices in lists_faces_).
    struct ShellList {
        ShellHandle shell;
        std::uint32_t begin, size;
    };
    // A walk that replaced faces: the cell and shell walked, which the faces
    // it kept gain.
    struct Walked {
        CellHandle cell;
        ShellHandle shell;
    };

    TopologyStore& s_;
    const FaceTable& table_;
    const Positions& positions_;
    std::vector<EdgeHandle> edges_;  // the cells' distinct edges, when vertices merge
    std::vector<Move> moves_;
    Groups vertex_gains_;            // per position number: places in edges_
    std::vector<ShellList> lists_;
    std::vector<std::uint32_t> lists_faces_;
    std::vector<Walked> walks_;
    Groups face_gains_;              // per FaceTable index: walks that keep the face
};

}  // namespace

CellComplexHandle by_cells(TopologyStore& s, std::vector<CellHandle> cells) {
    WritePlan plan;
    std::vector<CellRef> refs;
    refs.reserve(cells.size());
    for (CellHandle c : cells) refs.push_back(CellRef::existing(c));
    plan.cell_complex(refs);
    if (cells.empty()) return write(s, std::move(plan)).cell_complexes[0];
    // Read everything first: a stale handle is refused before anything changes.
    std::optional<FaceTable> slot;
    const std::vector<CellShells> read = read_cells(s, cells, slot);
    FaceTable& table = *slot;
    // Coincident vertices: the first one seen at a rounded position stays.
    Positions positions(s, table);
    auto [lowest, highest] = index_range(table.vertex_uses());
    MergeTable merge(lowest, highest, table.vertex_uses().size() / 3);
    std::vector<VertexHandle> merged;
    positions.number_all(table, merge, merged);
    Gluing gluing(s, table, positions);
    if (!merged.empty()) gluing.rewire(read, merge, merged);
    gluing.share_faces(read, positions);
    return write(s, std::move(plan), gluing.empty() ? nullptr : &gluing).cell_complexes[0];
}

}  // namespace vf::CellComplex

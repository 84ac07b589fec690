#include "cell_complex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cell.h"
#include "face.h"
#include "shell.h"
#include "vertex.h"

namespace vf::CellComplex {

std::vector<CellHandle> cells(const TopologyStore& s, CellComplexHandle cc) {
    return read_record(s, cc, [](const CellComplexRecord& r) { return r.cells; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<FaceHandle>(cells(s, cc), [&](CellHandle c) { return Cell::faces(s, c); });
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<EdgeHandle>(cells(s, cc), [&](CellHandle c) { return Cell::edges(s, c); });
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellComplexHandle cc) {
    return gather_unique<VertexHandle>(cells(s, cc), [&](CellHandle c) { return Cell::vertices(s, c); });
}

namespace {

// A vertex position rounded to micro-units per axis.
struct PositionKey {
    std::int64_t x = 0, y = 0, z = 0;
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
    friend bool operator<(const PositionKey& a, const PositionKey& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    }
};

struct PositionKeyHash {
    std::size_t operator()(const PositionKey& k) const noexcept {
        std::uint64_t h = mix_hash(static_cast<std::uint64_t>(k.x));
        h = mix_hash(h ^ static_cast<std::uint64_t>(k.y));
        return static_cast<std::size_t>(mix_hash(h ^ static_cast<std::uint64_t>(k.z)));
    }
};

// Sorted position keys of a face's vertices.
using FaceKey = std::vector<PositionKey>;

struct FaceKeyHash {
    std::size_t operator()(const FaceKey& key) const noexcept {
        std::uint64_t h = key.size();
        for (const PositionKey& k : key) h = mix_hash(h ^ PositionKeyHash{}(k));
        return static_cast<std::size_t>(h);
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

// Step 1: the first vertex seen at each rounded position is canonical; every
// other vertex there maps to it.
FlatHashMap<VertexHandle, VertexHandle> merge_table(const TopologyStore& s, const std::vector<CellHandle>& cells,
                                                    std::size_t& merged) {
    FlatHashMap<PositionKey, VertexHandle, PositionKeyHash> canonical;
    FlatHashMap<VertexHandle, VertexHandle> merge;
    merged = 0;
    for (CellHandle c : cells) {
        std::vector<VertexHandle> list = Cell::vertices(s, c);
        std::vector<Point3> points = Vertex::points(s, list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const PositionKey key = position_key(points[i]);
            const VertexHandle* first = canonical.find(key);
            if (!first) canonical.insert_or_assign(key, list[i]);
            else if (!(*first == list[i]) && merge.insert_or_assign(list[i], *first)) ++merged;
        }
    }
    return merge;
}

// Step 2: every edge of the cells now ends at canonical vertices, and each
// canonical vertex lists the edges rewired onto it so that upward queries
// find them.
void rewire_edges(TopologyStore& s, const std::vector<CellHandle>& cells,
                  const FlatHashMap<VertexHandle, VertexHandle>& merge) {
    std::vector<EdgeHandle> edges;
    FlatHashSet<EdgeHandle> seen;
    for (CellHandle c : cells) append_unique(edges, seen, Cell::edges(s, c));
    // Later add_edge calls must check a map hit against the edge's current ends.
    s.edges_rewired.store(true, std::memory_order_release);
    WriteGuard edge_guard(s.edges.lock);
    WriteGuard vertex_guard(s.vertices.lock);
    for (EdgeHandle e : edges) {
        EdgeRecord& r = s.edges.at(e);
        if (const VertexHandle* to = merge.find(r.start)) {
            r.start = *to;
            s.vertices.at(*to).edges.push_back_unique(e);
        }
        if (const VertexHandle* to = merge.find(r.end)) {
            r.end = *to;
            s.vertices.at(*to).edges.push_back_unique(e);
        }
    }
}

// Step 3: a face over the same rounded positions as an earlier one is
// replaced by that earlier face in the shell being walked.
void share_faces(TopologyStore& s, const std::vector<CellHandle>& cells) {
    FlatHashMap<FaceKey, FaceHandle, FaceKeyHash> first_face;
    for (CellHandle c : cells) {
        for (ShellHandle sh : Cell::shells(s, c)) {
            const std::vector<FaceHandle> faces = Shell::faces(s, sh);
            FlatHashMap<FaceHandle, FaceHandle> replace;
            std::vector<FaceHandle> survivors;  // in the order their replacements were found
            for (FaceHandle f : faces) {
                std::vector<Point3> points = Vertex::points(s, Face::vertices(s, f));
                if (points.size() < 3) continue;
                FaceKey key;
                key.reserve(points.size());
                for (const Point3& p : points) key.push_back(position_key(p));
                std::sort(key.begin(), key.end());
                const FaceHandle* g = first_face.find(key);
                if (!g) first_face.insert_or_assign(key, f);
                else if (!(*g == f) && replace.insert_or_assign(f, *g)) survivors.push_back(*g);
            }
            if (survivors.empty()) continue;
            {
                WriteGuard guard(s.shells.lock);
                for (FaceHandle& f : s.shells.at(sh).faces)
                    if (const FaceHandle* g = replace.find(f)) f = *g;
            }
            WriteGuard guard(s.faces.lock);
            for (FaceHandle g : survivors) {
                FaceRecord& r = s.faces.at(g);
                r.cells.push_back_unique(c);
                r.shells.push_back_unique(sh);
            }
        }
    }
}

}  // namespace

CellComplexHandle by_cells(TopologyStore& s, std::vector<CellHandle> cells) {
    std::size_t merged = 0;
    FlatHashMap<VertexHandle, VertexHandle> merge = merge_table(s, cells, merged);
    if (merged > 0) rewire_edges(s, cells, merge);
    if (!cells.empty()) share_faces(s, cells);
    return s.add_cell_complex(std::move(cells));
}

}  // namespace vf::CellComplex

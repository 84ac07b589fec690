#include "boolean/welding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "boolean/point_grid.h"
#include "topology/store.h"
#include "utilities/flat_hash.h"
#include "utilities/hash_sort.h"
#include "utilities/interrupt.h"

namespace vf::Boolean {
namespace {

constexpr std::uint32_t kNone = 0xffffffffu;
constexpr double kWeldCell = 1e-6;  // far coarser than the weld distance

// Consecutive repeats (the closing pair included) removed.
void remove_repeats(std::vector<std::uint32_t>& ring) {
    auto end = std::unique(ring.begin(), ring.end());
    ring.erase(end, ring.end());
    while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
}

// For every corner (numbered through the polygons in order), the first
// corner at the very same place: found by sorting the corners' bits on the
// pool, so that the distance search runs once per place.
std::vector<std::uint32_t> earlier_copies(const std::vector<Point3>& at) {
    const auto count = static_cast<std::uint32_t>(at.size());
    auto bits = [&](std::uint32_t c) {
        std::uint64_t b[3];
        std::memcpy(b, &at[c], sizeof b);
        return mix_hash(b[0] ^ mix_hash(b[1] ^ mix_hash(b[2])));
    };
    auto equal = [&](std::uint32_t a, std::uint32_t b) { return std::memcmp(&at[a], &at[b], sizeof(Point3)) == 0; };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count);
    parallel::for_each_in_pieces(count, 4096, [&](std::size_t c) {
        keyed[c] = {bits(static_cast<std::uint32_t>(c)), static_cast<std::uint32_t>(c)};
    });
    sort_hashed(keyed);
    std::vector<std::uint32_t> same(count);
    for (std::size_t i = 0; i < count;) {
        interrupt::poll();
        std::size_t end = i + 1;
        while (end < count && keyed[end].first == keyed[i].first) ++end;
        // Within one hash (in corner order), each corner takes the first
        // corner with the same bits; other places there are hash collisions.
        const std::uint32_t head = keyed[i].second;
        for (std::size_t j = i; j < end; ++j) {
            const std::uint32_t c = keyed[j].second;
            same[c] = c;
            if (equal(head, c)) {
                same[c] = head;
                continue;
            }
            for (std::size_t e = i + 1; e < j; ++e)
                if (equal(keyed[e].second, c)) {
                    same[c] = same[keyed[e].second];
                    break;
                }
        }
        i = end;
    }
    return same;
}

}  // namespace

// Places alone need no search when they are welded: found on the pool from
// the places sorted by their grid cell.
std::vector<std::uint8_t> crowded_places(const std::vector<Point3>& at, const std::vector<std::uint32_t>& same) {
    const std::size_t count = at.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> cells;
    cells.reserve(count);
    for (std::uint32_t c = 0; c < count; ++c) {
        if (same[c] != c) continue;
        const auto k = cell_key(at[c], kWeldCell);
        cells.push_back({cell_hash(k[0], k[1], k[2]), c});
    }
    sort_hashed(cells);
    const double tol2 = kWeldDistance * kWeldDistance;
    std::vector<std::uint8_t> crowded(count, 0);
    constexpr std::size_t kPlacesPerTask = 2048;
    parallel::for_each_in_pieces(cells.size(), kPlacesPerTask, [&](std::size_t i) {
        const std::uint32_t c = cells[i].second;
        const Point3 q = at[c];
        auto near = [&](std::size_t j) {
            return cells[j].second != c && vec::length_squared(vec::sub(at[cells[j].second], q)) <= tol2;
        };
        // The place's own cell stands around it in the sorted list; other
        // cells are looked up only for a place within the weld distance of
        // its cell's side.
        const std::uint64_t own = cells[i].first;
        for (std::size_t j = i; j-- > 0 && cells[j].first == own;)
            if (near(j)) return void(crowded[c] = 1);
        for (std::size_t j = i + 1; j < cells.size() && cells[j].first == own; ++j)
            if (near(j)) return void(crowded[c] = 1);
        const auto lo = cell_key({q.x - kWeldDistance, q.y - kWeldDistance, q.z - kWeldDistance}, kWeldCell);
        const auto hi = cell_key({q.x + kWeldDistance, q.y + kWeldDistance, q.z + kWeldDistance}, kWeldCell);
        if (lo == hi) return;
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const std::uint64_t key = cell_hash(x, y, z);
                    if (key == own) continue;
                    auto it = std::lower_bound(cells.begin(), cells.end(), std::pair{key, std::uint32_t{0}});
                    for (; it != cells.end() && it->first == key; ++it)
                        if (near(static_cast<std::size_t>(it - cells.begin()))) return void(crowded[c] = 1);
                }
    });
    return crowded;
}

namespace {

// The corners whose edge is not walked as often one way as the other (no
// other face walks it back, or three faces walk it where a fourth passes a
// corner on it), and per face whether it has one. Edges `paired` marks
// (walked back by a polygon left out of the list) count as walked both ways
// while their face is unchanged.
struct OpenEdges {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> open;      // per corner
    std::vector<std::uint8_t> has_open;  // per face
    std::size_t count = 0;
};

OpenEdges open_edges(const WeldedFaces& w, const std::vector<std::uint32_t>& first_corner,
                     const std::vector<std::uint8_t>* paired) {
    OpenEdges o;
    o.starts = corner_starts(w.faces);
    const std::vector<EdgeUse> uses = edge_uses(w.faces, o.starts);
    o.open.assign(o.starts.back(), 0);
    for_each_edge(uses, [&](std::size_t begin, std::size_t end) {
        std::size_t forward = 0;
        for (std::size_t i = begin; i < end; ++i) forward += uses[i].forward;
        if (2 * forward == end - begin) return;
        for (std::size_t i = begin; i < end; ++i) o.open[uses[i].corner] = 1;
    });
    constexpr std::size_t kRingsPerTask = 256;
    if (paired)
        parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
            if (!w.unchanged[f]) return;
            for (std::uint32_t i = 0; i < w.faces[f].size(); ++i)
                if ((*paired)[first_corner[w.polygon[f]] + i]) o.open[o.starts[f] + i] = 0;
        });
    o.has_open.assign(w.faces.size(), 0);
    parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
        for (std::uint32_t c = o.starts[f]; c < o.starts[f + 1] && !o.has_open[f]; ++c) o.has_open[f] = o.open[c];
    });
    for (std::uint8_t f : o.has_open) o.count += f;
    return o;
}

// Inserts into each open edge the ends of open edges lying within `reach`
// of it, in order along the edge.
void insert_corners(WeldedFaces& w, const OpenEdges& o, double reach) {
    std::vector<std::uint32_t> corners;  // ends of open edges
    double length_sum = 0.0;
    std::size_t open_count = 0;
    {
        FlatHashSet<std::uint64_t, PairHash> seen;
        for (std::size_t f = 0; f < w.faces.size(); ++f) {
            if (!o.has_open[f]) continue;
            const auto& ring = w.faces[f];
            for (std::size_t i = 0; i < ring.size(); ++i) {
                if (!o.open[o.starts[f] + i]) continue;
                const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
                ++open_count;
                length_sum += vec::distance(w.points[a], w.points[b]);
                for (std::uint32_t v : {a, b})
                    if (seen.insert(v)) corners.push_back(v);
            }
        }
    }
    if (open_count == 0) return;
    const double cell = std::max(length_sum / double(open_count), 1e-6);
    PointGrid grid(cell, corners.size());
    for (std::uint32_t v : corners) grid.add(v, w.points[v]);

    const double reach2 = reach * reach;
    // Each ring is rewritten from shared reads alone: rings side by side.
    constexpr std::size_t kRingsPerTask = 256;
    parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
        auto& ring = w.faces[f];
        if (!o.has_open[f]) return;  // nothing to insert; the ring has no repeats
        const std::size_t before = ring.size();
        std::vector<std::uint32_t> out;
        out.reserve(ring.size());
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
            out.push_back(a);
            if (!o.open[o.starts[f] + i]) continue;
            const Point3 pa = w.points[a], pb = w.points[b];
            const Point3 d = vec::sub(pb, pa);
            const double len2 = vec::length_squared(d);
            if (!(len2 > 0.0)) continue;
            std::vector<std::pair<double, std::uint32_t>> on_edge;
            auto test = [&](std::uint32_t v) {
                if (v == a || v == b) return;
                const Point3 pv = w.points[v];
                const double t = vec::dot(vec::sub(pv, pa), d) / len2;
                if (!(t > 0.0 && t < 1.0)) return;
                if (vec::length_squared(vec::sub(pv, vec::add(pa, vec::scale(d, t)))) > reach2) return;
                on_edge.emplace_back(t, v);
            };
            const Point3 lo{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::min(pa.z, pb.z)};
            const Point3 hi{std::max(pa.x, pb.x), std::max(pa.y, pb.y), std::max(pa.z, pb.z)};
            if (grid.cells_in(lo, hi) > double(corners.size())) {
                for (std::uint32_t v : corners) test(v);
            } else {
                const Point3 mid = vec::scale(vec::add(lo, hi), 0.5);
                const double r = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) * 0.5 + reach;
                grid.near(mid, r, test);
            }
            std::sort(on_edge.begin(), on_edge.end());
            for (const auto& [t, v] : on_edge)
                if (out.back() != v) out.push_back(v);
        }
        if (out.size() != before) w.unchanged[f] = 0;
        remove_repeats(out);
        ring = std::move(out);
    });
}

// Inserts into each edge that no other face walks the other way the welded
// corners lying on it, in order along the edge. Where grazing cuts left
// corners a little further off an edge than the weld distance (a gap
// narrower than a needle between faces that should meet), the edges still
// open are tried again with a wider reach: only edges that would otherwise
// stay open are touched.
void split_open_edges(WeldedFaces& w, const std::vector<std::uint32_t>& first_corner,
                      const std::vector<std::uint8_t>* paired) {
    insert_corners(w, open_edges(w, first_corner, paired), kWeldDistance);
    for (double reach : {1e-8, 1e-7, 1e-6}) {
        const OpenEdges o = open_edges(w, first_corner, paired);
        if (o.count == 0) return;
        insert_corners(w, o, reach);
    }
}

}  // namespace

std::vector<std::uint32_t> corner_starts(const std::vector<std::vector<std::uint32_t>>& rings) {
    std::vector<std::uint32_t> starts(rings.size() + 1, 0);
    for (std::size_t f = 0; f < rings.size(); ++f) starts[f + 1] = starts[f] + static_cast<std::uint32_t>(rings[f].size());
    return starts;
}

std::vector<EdgeUse> edge_uses(const std::vector<std::vector<std::uint32_t>>& rings,
                               const std::vector<std::uint32_t>& starts) {
    std::vector<EdgeUse> uses(starts.back());
    constexpr std::size_t kRingsPerTask = 512;
    parallel::for_each_in_pieces(rings.size(), kRingsPerTask, [&](std::size_t f) {
        const auto& ring = rings[f];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = ring[i], b = ring[i + 1 == ring.size() ? 0 : i + 1];
            uses[starts[f] + i] = {vertex_pair_key(a, b), starts[f] + static_cast<std::uint32_t>(i), a < b};
        }
    });
    parallel::sort(uses.begin(), uses.end());
    return uses;
}

WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons, const std::vector<std::uint8_t>* paired) {
    WeldedFaces w;
    std::vector<std::uint32_t> first_corner(polygons.size() + 1, 0);
    for (std::size_t k = 0; k < polygons.size(); ++k)
        first_corner[k + 1] = first_corner[k] + static_cast<std::uint32_t>(polygons[k].points.size());
    const std::uint32_t corner_count = first_corner.back();
    std::vector<Point3> at(corner_count);
    constexpr std::size_t kPolygonsPerTask = 256;
    parallel::for_each_in_pieces(polygons.size(), kPolygonsPerTask, [&](std::size_t k) {
        std::copy(polygons[k].points.begin(), polygons[k].points.end(), at.begin() + first_corner[k]);
    });
    const std::vector<std::uint32_t> same = earlier_copies(at);
    const std::vector<std::uint8_t> crowded = crowded_places(at, same);

    // Clusters in corner order: a corner at an earlier corner's place finds
    // what it found, a place alone is a point of its own, and a crowded place
    // takes the earliest point within the weld distance, else becomes one.
    std::vector<std::uint32_t> welded(corner_count, kNone);
    PointGrid grid(kWeldCell, 64);
    const double tol2 = kWeldDistance * kWeldDistance;
    for (std::uint32_t c = 0; c < corner_count; ++c) {
        if (same[c] != c) {
            welded[c] = welded[same[c]];
            continue;
        }
        const Point3 q = at[c];
        std::uint32_t found = kNone;
        if (crowded[c]) {
            grid.near(q, kWeldDistance, [&](std::uint32_t i) {
                if ((found == kNone || i < found) && vec::length_squared(vec::sub(w.points[i], q)) <= tol2) found = i;
            });
        }
        if (found == kNone) {
            found = static_cast<std::uint32_t>(w.points.size());
            w.points.push_back(q);
            if (crowded[c]) grid.add(found, q);
        }
        welded[c] = found;
    }

    // Each polygon's ring, side by side: repeats dropped, then rings of fewer
    // than three corners and flat ones.
    std::vector<std::vector<std::uint32_t>> rings(polygons.size());
    std::vector<std::uint8_t> kept(polygons.size(), 0);
    parallel::for_each_in_pieces(polygons.size(), kPolygonsPerTask, [&](std::size_t k) {
        std::vector<std::uint32_t>& ring = rings[k];
        ring.assign(welded.begin() + first_corner[k], welded.begin() + first_corner[k + 1]);
        remove_repeats(ring);
        if (ring.size() < 3) return;
        PointList corners;
        for (std::uint32_t i : ring) corners.push_back(w.points[i]);
        kept[k] = !is_flat(corners);
    });
    std::size_t count = 0;
    for (std::uint8_t k : kept) count += k;
    w.faces.reserve(count);
    w.source.reserve(count);
    w.original.reserve(count);
    w.unchanged.reserve(count);
    w.normal.reserve(count);
    w.polygon.reserve(count);
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        if (!kept[k]) continue;
        const ClipPolygon& p = polygons[k];
        w.unchanged.push_back(rings[k].size() == p.points.size());
        w.all_kept.push_back(w.unchanged.back());
        w.faces.push_back(std::move(rings[k]));
        w.source.push_back(p.source);
        w.original.push_back(p.original);
        w.normal.push_back(p.plane_normal);
        w.polygon.push_back(static_cast<std::uint32_t>(k));
    }
    w.uncut_corner.assign(w.points.size(), 0);
    for (std::size_t k = 0; k < polygons.size(); ++k)
        if (polygons[k].original != kNoPolygon)
            for (std::uint32_t c = first_corner[k]; c < first_corner[k + 1]; ++c) w.uncut_corner[welded[c]] = 1;
    split_open_edges(w, first_corner, paired);
    return w;
}

}  // namespace vf::Boolean

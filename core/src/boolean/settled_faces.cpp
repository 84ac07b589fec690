#include "boolean/settled_faces.h"

#include <algorithm>

#include "boolean/welding.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

// The vertices of the polygons that carry their own (whole and not turned
// round), numbered densely, with the corners at each vertex.
struct Vertices {
    std::vector<std::uint32_t> of_corner;  // per corner of the list; kNone for pieces and turned faces
    std::vector<Point3> point;             // per vertex
    std::vector<std::uint32_t> start;      // per vertex, into `corners`; one more at the end
    std::vector<std::uint32_t> corners;    // the corners at each vertex
};

Vertices number_vertices(const std::vector<ClipPolygon>& polygons, const std::vector<std::uint32_t>& first_corner,
                         const InputFaces& inputs) {
    Vertices v;
    v.of_corner.assign(first_corner.back(), kNone);
    auto own = [&](std::size_t p) {
        return polygons[p].original != kNoPolygon && polygons[p].source < inputs.reversed_from;
    };
    auto handle = [&](std::size_t p, std::size_t i) {
        return inputs.corners[inputs.corner_start[polygons[p].original] + i];
    };
    std::uint32_t lo = kNone, hi = 0;
    for (std::size_t p = 0; p < polygons.size(); ++p)
        if (own(p))
            for (std::size_t i = 0; i < polygons[p].points.size(); ++i) {
                lo = std::min(lo, handle(p, i).index);
                hi = std::max(hi, handle(p, i).index);
            }
    // The vertices of the cells mostly sit together in their table: a direct
    // table over their index range, else a hash map.
    auto number = [&](const auto& slot_of) {
        for (std::size_t p = 0; p < polygons.size(); ++p) {
            if (!own(p)) continue;
            for (std::size_t i = 0; i < polygons[p].points.size(); ++i) {
                std::uint32_t& slot = slot_of(handle(p, i));
                if (slot == kNone) {
                    slot = static_cast<std::uint32_t>(v.point.size());
                    v.point.push_back(polygons[p].points[static_cast<std::uint32_t>(i)]);
                }
                v.of_corner[first_corner[p] + i] = slot;
            }
        }
    };
    if (lo != kNone && std::size_t(hi - lo) < 4 * first_corner.back() + 64) {
        // One slot per index: the faces were read with their handles
        // checked, so one index names one vertex.
        std::vector<std::uint32_t> slots(std::size_t(hi - lo) + 1, kNone);
        number([&](VertexHandle h) -> std::uint32_t& { return slots[h.index - lo]; });
    } else {
        FlatHashMap<VertexHandle, std::uint32_t> slots(first_corner.back());
        number([&](VertexHandle h) -> std::uint32_t& {
            if (std::uint32_t* found = slots.find(h)) return *found;
            slots.insert_or_assign(h, kNone);
            return *slots.find(h);
        });
    }
    // The corners at each vertex, in corner order.
    v.start.assign(v.point.size() + 1, 0);
    for (std::uint32_t x : v.of_corner)
        if (x != kNone) ++v.start[x + 1];
    for (std::size_t x = 0; x < v.point.size(); ++x) v.start[x + 1] += v.start[x];
    v.corners.resize(v.start.back());
    std::vector<std::uint32_t> fill(v.start.begin(), v.start.end() - 1);
    for (std::uint32_t c = 0; c < v.of_corner.size(); ++c)
        if (v.of_corner[c] != kNone) v.corners[fill[v.of_corner[c]]++] = c;
    return v;
}

}  // namespace

Settled settle(const std::vector<ClipPolygon>& polygons, const InputFaces& inputs,
               const std::vector<std::uint8_t>& reusable) {
    const std::size_t count = polygons.size();
    Settled out;
    out.away.assign(count, 0);
    std::vector<std::uint32_t> first_corner(count + 1, 0);
    for (std::size_t p = 0; p < count; ++p)
        first_corner[p + 1] = first_corner[p] + static_cast<std::uint32_t>(polygons[p].points.size());
    out.paired.assign(first_corner.back(), 0);
    const Vertices v = number_vertices(polygons, first_corner, inputs);
    std::vector<std::uint32_t> polygon_of(first_corner.back());
    for (std::uint32_t p = 0; p < count; ++p)
        std::fill(polygon_of.begin() + first_corner[p], polygon_of.begin() + first_corner[p + 1], p);
    auto next = [&](std::uint32_t c) {
        const std::uint32_t p = polygon_of[c];
        return c + 1 == first_corner[p + 1] ? first_corner[p] : c + 1;
    };

    // Candidates by themselves: whole from a face to be given back, clear of
    // the other cell and of the pieces, no corner repeated next to itself,
    // not flat.
    std::vector<std::uint8_t> settled(count, 0);
    constexpr std::size_t kPolygonsPerTask = 512;
    parallel::for_each_in_pieces(count, kPolygonsPerTask, [&](std::size_t p) {
        const ClipPolygon& polygon = polygons[p];
        if (polygon.original == kNoPolygon || !reusable[polygon.source] || inputs.close[polygon.original]) return;
        if (polygon.points.size() < 3) return;
        for (std::uint32_t c = first_corner[p]; c < first_corner[p + 1]; ++c)
            if (v.of_corner[c] == v.of_corner[next(c)]) return;
        settled[p] = !is_flat(polygon.points);
    });
    // At vertices alone, and every edge walked once each way.
    std::vector<std::uint32_t> itself(v.point.size());
    for (std::uint32_t x = 0; x < itself.size(); ++x) itself[x] = x;
    const std::vector<std::uint8_t> crowded = crowded_places(v.point, itself);
    auto uses = [&](std::uint32_t from, std::uint32_t to, std::uint32_t* partner) {
        std::uint32_t n = 0;
        for (std::uint32_t k = v.start[from]; k < v.start[from + 1]; ++k) {
            const std::uint32_t c = v.corners[k];
            if (v.of_corner[next(c)] != to) continue;
            ++n;
            if (partner) *partner = polygon_of[c];
        }
        return n;
    };
    std::vector<std::uint32_t> partner(first_corner.back(), kNone);
    parallel::for_each_in_pieces(count, kPolygonsPerTask, [&](std::size_t p) {
        if (!settled[p]) return;
        for (std::uint32_t c = first_corner[p]; c < first_corner[p + 1]; ++c) {
            const std::uint32_t a = v.of_corner[c], b = v.of_corner[next(c)];
            if (crowded[a] || uses(a, b, nullptr) != 1 || uses(b, a, &partner[c]) != 1) {
                settled[p] = 0;
                return;
            }
        }
    });
    // Every polygon at its vertices settled, and every polygon of its face.
    std::vector<std::uint8_t> keep(count, 0);
    auto all_settled_at = [&](std::uint32_t x) {
        for (std::uint32_t k = v.start[x]; k < v.start[x + 1]; ++k)
            if (!settled[polygon_of[v.corners[k]]]) return false;
        return true;
    };
    parallel::for_each_in_pieces(count, kPolygonsPerTask, [&](std::size_t p) {
        if (!settled[p]) return;
        for (std::uint32_t c = first_corner[p]; c < first_corner[p + 1]; ++c)
            if (!all_settled_at(v.of_corner[c])) return;
        keep[p] = 1;
    });
    {
        std::vector<std::uint32_t> per_source(inputs.faces.size(), 0);
        for (std::size_t p = 0; p < count; ++p) per_source[polygons[p].source] += keep[p];
        for (std::size_t p = 0; p < count; ++p)
            settled[p] = keep[p] && per_source[polygons[p].source] == inputs.per_face[polygons[p].source];
    }
    // Vertices that unsettled polygons touch; settled polygons clear of
    // them stay away from the welding.
    std::vector<std::uint8_t> touched(v.point.size(), 0);
    for (std::uint32_t c = 0; c < first_corner.back(); ++c)
        if (v.of_corner[c] != kNone && !settled[polygon_of[c]]) touched[v.of_corner[c]] = 1;
    for (std::uint32_t p = 0; p < count; ++p) {
        if (!settled[p]) continue;
        bool clear = true;
        for (std::uint32_t c = first_corner[p]; c < first_corner[p + 1]; ++c) {
            const std::uint32_t a = v.of_corner[c], b = v.of_corner[next(c)];
            clear = clear && !touched[a];
            out.paired[c] = !touched[a] && !touched[b];
            if (p < partner[c]) out.across.push_back({p, partner[c]});
        }
        out.away[p] = clear;
        out.count += clear;
    }
    return out;
}

}  // namespace vf::Boolean

#include "boolean/welded_mesh.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "mesh/triangulate.h"
#include "topology/views.h"
#include "utilities/interrupt.h"
#include "utilities/sort_polling.h"

namespace vf::Boolean {
namespace {

bool before(const Point3& l, const Point3& r) {
    if (l.x != r.x) return l.x < r.x;
    if (l.y != r.y) return l.y < r.y;
    return l.z < r.z;
}

// Whether a ring runs out to a corner and straight back to the place it came
// from: a spike of no width, which no solid's face has, whatever records
// stand at its foot.
bool has_spike(const Face::Rings& r) {
    for (std::size_t k = 0; k < r.size(); ++k) {
        const std::span<const Point3> ring = r.ring(k);
        std::size_t n = ring.size();
        if (n > 1 && r.ring_vertices(k)[n - 1] == r.ring_vertices(k)[0]) --n;
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i)
            if (ring[(i + n - 1) % n] == ring[(i + 1) % n]) return true;
    }
    return false;
}

// The cell's faces as triangles over its distinct vertices, shell by shell.
struct Triangles {
    std::vector<Point3> points;                        // per vertex
    std::vector<std::array<std::uint32_t, 3>> corners;  // per triangle, into the vertices
    std::vector<std::uint32_t> face_end;               // per face, into the triangles
    std::vector<std::uint32_t> shell_end;              // per shell, into the faces
};

// Reads and triangulates the faces; false where a ring has a spike.
bool read_triangles(const TopologyStore& s, CellHandle c, const FlatHashSet<FaceHandle>& reversed, Triangles& out) {
    ViewBelow<TopologyKind::Cell> v(s);
    const CellRecord& cell = v.at(c);
    std::vector<ShellHandle> shells{cell.outer_shell};
    shells.insert(shells.end(), cell.inner_shells.begin(), cell.inner_shells.end());
    FlatHashMap<VertexHandle, std::uint32_t> index;
    FaceTriangulation t;
    std::vector<std::uint32_t> number;
    for (ShellHandle sh : shells) {
        for (FaceHandle f : v.at(sh).faces) {
            interrupt::poll();
            triangulate_face(v, f, t);
            if (has_spike(t.rings)) return false;
            number.resize(t.corners.size());
            for (std::size_t i = 0; i < t.corners.size(); ++i) {
                if (const std::uint32_t* known = index.find(t.corners[i])) {
                    number[i] = *known;
                } else {
                    number[i] = static_cast<std::uint32_t>(out.points.size());
                    index.insert_or_assign(t.corners[i], number[i]);
                    out.points.push_back(t.points[i]);
                }
            }
            const bool turned = reversed.contains(f);
            for (const polygon::Corner& tri : t.triangles)
                out.corners.push_back(turned ? std::array{number[tri[0]], number[tri[2]], number[tri[1]]}
                                             : std::array{number[tri[0]], number[tri[1]], number[tri[2]]});
            out.face_end.push_back(static_cast<std::uint32_t>(out.corners.size()));
        }
        out.shell_end.push_back(static_cast<std::uint32_t>(out.face_end.size()));
    }
    return true;
}

// Two faces over the same places, among those with a corner at a shared
// place, lie back to back (or one is a copy): the fans round that place
// would meet along a face, not only there.
bool faces_back_to_back(const Triangles& t, const std::vector<std::uint32_t>& place,
                        const std::vector<std::uint8_t>& shared) {
    std::vector<std::vector<std::uint32_t>> spans;
    for (std::size_t f = 0, first = 0; f < t.face_end.size(); first = t.face_end[f++]) {
        std::vector<std::uint32_t> span;
        for (std::size_t k = first; k < t.face_end[f]; ++k)
            for (std::uint32_t corner : t.corners[k]) span.push_back(place[corner]);
        if (std::none_of(span.begin(), span.end(), [&](std::uint32_t p) { return shared[p] != 0; })) continue;
        std::sort(span.begin(), span.end());
        span.erase(std::unique(span.begin(), span.end()), span.end());
        spans.push_back(std::move(span));
    }
    std::sort(spans.begin(), spans.end());
    return std::adjacent_find(spans.begin(), spans.end()) != spans.end();
}

}  // namespace

bool welded_mesh_closes(const TopologyStore& s, CellHandle c, const FlatHashSet<FaceHandle>& reversed) {
    Triangles t;
    if (!read_triangles(s, c, reversed, t) || t.corners.empty()) return false;
    // Places numbered in order of position; a place two records share is
    // where the solid may touch itself.
    std::vector<std::uint32_t> order(t.points.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    sort_polling(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
        return before(t.points[l], t.points[r]) || (t.points[l] == t.points[r] && l < r);
    });
    std::vector<std::uint32_t> place(t.points.size());
    std::vector<std::uint8_t> shared;  // per place
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || !(t.points[order[i]] == t.points[order[i - 1]])) shared.push_back(0);
        else shared.back() = 1;
        place[order[i]] = static_cast<std::uint32_t>(shared.size() - 1);
    }
    const bool any_shared = std::find(shared.begin(), shared.end(), 1) != shared.end();
    if (any_shared && faces_back_to_back(t, place, shared)) return false;
    // Per shell, the edges walked one way (as lower place, higher place) are
    // those walked the other way, as often.
    std::vector<std::uint64_t> ahead, back;
    for (std::size_t sh = 0, face = 0; sh < t.shell_end.size(); ++sh) {
        ahead.clear();
        back.clear();
        const std::uint32_t first = face == 0 ? 0 : t.face_end[face - 1];
        face = t.shell_end[sh];
        const std::uint32_t end = face == 0 ? 0 : t.face_end[face - 1];
        for (std::uint32_t k = first; k < end; ++k)
            for (std::size_t i = 0; i < 3; ++i) {
                const std::uint32_t from = place[t.corners[k][i]], to = place[t.corners[k][(i + 1) % 3]];
                if (from == to) return false;  // two corners of a triangle at one place
                const std::uint64_t key = (std::uint64_t{std::min(from, to)} << 32) | std::max(from, to);
                (from < to ? ahead : back).push_back(key);
            }
        sort_polling(ahead.begin(), ahead.end(), std::less<>{});
        sort_polling(back.begin(), back.end(), std::less<>{});
        if (ahead != back) return false;
        for (std::size_t i = 1; i < ahead.size(); ++i)
            if (ahead[i] == ahead[i - 1] && !shared[ahead[i] >> 32] && !shared[ahead[i] & 0xffffffffu]) return false;
    }
    return true;
}

}  // namespace vf::Boolean

#include "boolean/welded_mesh.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "mesh/triangulate.h"
#include "topology/views.h"
#include "utilities/interrupt.h"
#include "utilities/sort_polling.h"

namespace vf::Boolean {
namespace {

struct Corner {
    Point3 at;
    VertexHandle vertex;
    std::uint32_t use;  // into the triangles' corners
};

bool before(const Point3& l, const Point3& r) {
    if (l.x != r.x) return l.x < r.x;
    if (l.y != r.y) return l.y < r.y;
    return l.z < r.z;
}

// An edge of a triangle between two places, its ends in order, and which
// way the triangle walks it.
struct Use {
    std::uint32_t shell, lo, hi;
    bool ahead;
    friend bool operator<(const Use& l, const Use& r) {
        if (l.shell != r.shell) return l.shell < r.shell;
        if (l.lo != r.lo) return l.lo < r.lo;
        return l.hi < r.hi;
    }
};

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

}  // namespace

bool welded_mesh_closes(const TopologyStore& s, CellHandle c, const FlatHashSet<FaceHandle>& reversed) {
    std::vector<Corner> corners;            // three per triangle
    std::vector<std::uint32_t> shell_of;    // per triangle
    std::vector<std::uint32_t> face_end;    // per face, into the triangles
    {
        ViewBelow<TopologyKind::Cell> v(s);
        const CellRecord& cell = v.at(c);
        std::vector<ShellHandle> shells{cell.outer_shell};
        shells.insert(shells.end(), cell.inner_shells.begin(), cell.inner_shells.end());
        FaceTriangulation t;
        for (std::uint32_t k = 0; k < shells.size(); ++k)
            for (FaceHandle f : v.at(shells[k]).faces) {
                interrupt::poll();
                triangulate_face(v, f, t);
                if (has_spike(t.rings)) return false;
                const bool turned = reversed.contains(f);
                for (polygon::Corner tri : t.triangles) {
                    if (turned) std::swap(tri[1], tri[2]);
                    for (std::uint32_t i : tri)
                        corners.push_back({t.points[i], t.corners[i], static_cast<std::uint32_t>(corners.size())});
                    shell_of.push_back(k);
                }
                face_end.push_back(static_cast<std::uint32_t>(shell_of.size()));
            }
    }
    if (corners.empty()) return false;
    // Places numbered in order of position; a place two records share is
    // where the solid may touch itself.
    std::vector<Corner> order = corners;
    sort_polling(order.begin(), order.end(), [](const Corner& l, const Corner& r) {
        if (l.at != r.at) return before(l.at, r.at);
        return l.vertex.index != r.vertex.index ? l.vertex.index < r.vertex.index : l.vertex.id < r.vertex.id;
    });
    std::vector<std::uint32_t> place(corners.size());
    std::vector<std::uint8_t> shared;  // per place
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || order[i].at != order[i - 1].at) shared.push_back(0);
        else if (!(order[i].vertex == order[i - 1].vertex)) shared.back() = 1;
        place[order[i].use] = static_cast<std::uint32_t>(shared.size() - 1);
    }
    // Two faces over the same places lie back to back (or one is a copy):
    // the fans round a shared place would meet along a face, not only there.
    std::vector<std::vector<std::uint32_t>> spans;
    spans.reserve(face_end.size());
    for (std::size_t f = 0, first = 0; f < face_end.size(); first = face_end[f++]) {
        std::vector<std::uint32_t> span(place.begin() + 3 * first, place.begin() + 3 * face_end[f]);
        std::sort(span.begin(), span.end());
        span.erase(std::unique(span.begin(), span.end()), span.end());
        if (!span.empty()) spans.push_back(std::move(span));
    }
    sort_polling(spans.begin(), spans.end(), [](const auto& l, const auto& r) { return l < r; });
    if (std::adjacent_find(spans.begin(), spans.end()) != spans.end()) return false;
    std::vector<Use> uses;
    uses.reserve(corners.size());
    for (std::size_t t = 0; t < shell_of.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t from = place[3 * t + k], to = place[3 * t + (k + 1) % 3];
            if (from == to) return false;  // two corners of a triangle at one place
            uses.push_back({shell_of[t], std::min(from, to), std::max(from, to), from < to});
        }
    sort_polling(uses.begin(), uses.end(), [](const Use& l, const Use& r) { return l < r; });
    for (std::size_t i = 0; i < uses.size();) {
        std::size_t j = i, ahead = 0;
        for (; j < uses.size() && !(uses[i] < uses[j]); ++j) ahead += uses[j].ahead;
        const std::size_t back = (j - i) - ahead;
        if (ahead != back) return false;
        if (ahead != 1 && !shared[uses[i].lo] && !shared[uses[i].hi]) return false;
        i = j;
    }
    return true;
}

}  // namespace vf::Boolean

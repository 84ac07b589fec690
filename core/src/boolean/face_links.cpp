#include "boolean/face_links.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vf::Boolean {
namespace {

std::uint32_t next_of(std::size_t i, std::size_t n) { return static_cast<std::uint32_t>(i + 1 == n ? 0 : i + 1); }

}  // namespace

Links link_faces(const WeldedFaces& w) {
    const std::size_t n = w.faces.size();
    std::vector<std::uint32_t> start = corner_starts(w.faces);
    const std::uint32_t total = start[n];
    std::vector<std::uint32_t> face_of(total);
    constexpr std::size_t kFacesPerTask = 512;
    parallel::for_each_in_pieces(n, kFacesPerTask, [&](std::size_t f) {
        std::fill(face_of.begin() + start[f], face_of.begin() + start[f + 1], static_cast<std::uint32_t>(f));
    });
    const std::vector<EdgeUse> uses = edge_uses(w.faces, start);
    Links links{std::move(start), UnionFind(total), UnionFind(n), std::vector<std::uint8_t>(w.points.size(), 0)};
    const std::vector<std::uint32_t>& first = links.corner_start;
    // A corner stands for the edge from its point to the next corner's.
    auto next_corner = [&](std::uint32_t c) {
        const std::uint32_t f = face_of[c];
        return first[f] + next_of(c - first[f], w.faces[f].size());
    };
    auto point_of = [&](std::uint32_t c) { return w.faces[face_of[c]][c - first[face_of[c]]]; };
    auto join_corners = [&](std::uint32_t c, std::uint32_t d) {
        const std::uint32_t cn = next_corner(c), dn = next_corner(d);
        if (point_of(c) == point_of(d)) {
            links.corners.unite(c, d);
            links.corners.unite(cn, dn);
        } else {
            links.corners.unite(c, dn);
            links.corners.unite(cn, d);
        }
    };
    auto join_faces = [&](std::uint32_t c, std::uint32_t d) { links.faces.unite(face_of[c], face_of[d]); };
    struct Around {
        double angle;
        std::uint32_t corner;
        bool forward;
    };
    // Each edge walked by more than two faces, its faces in order round it.
    std::vector<Around> around;
    std::vector<std::uint32_t> around_end;
    for (std::size_t i = 0; i < uses.size();) {
        std::size_t end = i + 1;
        while (end < uses.size() && uses[end].pair == uses[i].pair) ++end;
        const std::size_t m = end - i;
        if (m == 2) {
            join_corners(uses[i].corner, uses[i + 1].corner);
            join_faces(uses[i].corner, uses[i + 1].corner);
        }
        if (m > 2) {
            // Around the edge from its lower point v to w, seen along v -> w: a
            // face's outward normal n and its walk e give n x e, the direction
            // into the face. A face walking w -> v has the solid just past it
            // (counter-clockwise), a face walking v -> w empty space.
            const std::uint32_t c = uses[i].corner;
            const std::uint32_t v = std::min(point_of(c), point_of(next_corner(c)));
            const std::uint32_t to = std::max(point_of(c), point_of(next_corner(c)));
            links.touching[v] = links.touching[to] = 1;
            const Point3 d = vec::normalize_or_zero(vec::sub(w.points[to], w.points[v]));
            const Point3 axis = std::fabs(d.x) <= std::fabs(d.y) && std::fabs(d.x) <= std::fabs(d.z) ? Point3{1, 0, 0}
                                : std::fabs(d.y) <= std::fabs(d.z)                                  ? Point3{0, 1, 0}
                                                                                                    : Point3{0, 0, 1};
            const Point3 x = vec::normalize_or_zero(vec::cross(d, axis));
            const Point3 y = vec::cross(d, x);
            const auto from = static_cast<std::ptrdiff_t>(around.size());
            for (std::size_t k = i; k < end; ++k) {
                const std::uint32_t u = uses[k].corner;
                const bool forward = point_of(u) == v;
                const Point3 into = vec::cross(w.normal[face_of[u]], forward ? d : vec::scale(d, -1.0));
                around.push_back({std::atan2(vec::dot(into, y), vec::dot(into, x)), u, forward});
            }
            std::sort(around.begin() + from, around.end(), [](const Around& a, const Around& b) {
                return a.angle < b.angle || (a.angle == b.angle && a.corner < b.corner);
            });
            // Faces with empty space between them bound it together: one shell.
            for (std::size_t k = 0; k < m; ++k) {
                const Around& a = around[from + k];
                const Around& b = around[from + next_of(k, m)];
                if (a.forward && !b.forward) join_faces(a.corner, b.corner);
            }
            around_end.push_back(static_cast<std::uint32_t>(around.size()));
        }
        i = end;
    }
    if (around_end.empty()) return links;
    // Around each such edge the corners join in pairs of neighbours, so that
    // every shell walks the edge as often one way as the other between one
    // pair of vertices, and pairs of one shell between different vertices.
    // First across the solid: solids touching along the edge keep vertices of
    // their own. Where that joins two shells (a cavity meeting the outer
    // surface along the edge), also across the empty space, so that both
    // walk the edge between the same vertices. Where the fans round the
    // edge's ends join what the solid side joined (two hollows of one solid
    // meeting along the edge), across the empty space alone.
    enum Side : std::uint8_t { kSolid, kEmpty, kBoth };
    std::vector<std::uint8_t> side(around_end.size(), kSolid);
    auto each_pair = [&](std::uint32_t e, auto&& f) {
        const std::uint32_t from = e == 0 ? 0 : around_end[e - 1];
        const std::size_t m = around_end[e] - from;
        for (std::size_t k = 0; k < m; ++k) f(around[from + k], around[from + next_of(k, m)]);
    };
    for (std::uint32_t e = 0; e < around_end.size(); ++e)
        each_pair(e, [&](const Around& a, const Around& b) {
            if (!a.forward && b.forward && links.faces.find(face_of[a.corner]) != links.faces.find(face_of[b.corner]))
                side[e] = kBoth;
        });
    const UnionFind fans = links.corners;  // joined along edges of two faces
    auto join_around = [&]() {
        for (std::uint32_t e = 0; e < around_end.size(); ++e)
            each_pair(e, [&](const Around& a, const Around& b) {
                if (a.forward != b.forward && (side[e] == kBoth || (side[e] == kSolid) == (!a.forward && b.forward)))
                    join_corners(a.corner, b.corner);
            });
    };
    join_around();
    // An edge is walked right when each (shell, pair of vertices) at it
    // holds one pass each way.
    auto walked_right = [&](std::uint32_t e) {
        const std::uint32_t from = e == 0 ? 0 : around_end[e - 1];
        bool right = true;
        for (std::uint32_t k = from; k < around_end[e] && right; ++k) {
            auto key = [&](std::uint32_t c) {
                const std::uint32_t p = links.corners.find(c), q = links.corners.find(next_corner(c));
                return std::tuple{links.faces.find(face_of[c]), std::min(p, q), std::max(p, q)};
            };
            const auto own = key(around[k].corner);
            int balance = 0, count = 0;
            for (std::uint32_t j = from; j < around_end[e]; ++j)
                if (key(around[j].corner) == own) ++count, balance += around[j].forward ? 1 : -1;
            right = count == 2 && balance == 0;
        }
        return right;
    };
    bool turned = false;
    for (std::uint32_t e = 0; e < around_end.size(); ++e)
        if (side[e] == kSolid && !walked_right(e)) side[e] = kEmpty, turned = true;
    if (turned) {
        links.corners = fans;
        join_around();
    }
    return links;
}

}  // namespace vf::Boolean

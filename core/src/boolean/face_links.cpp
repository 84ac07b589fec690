#include "boolean/face_links.h"

#include <algorithm>
#include <cmath>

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
    Links links{std::move(start), UnionFind(total), UnionFind(n)};
    const std::vector<std::uint32_t>& first = links.corner_start;
    // A corner stands for the edge from its point to the next corner's.
    auto next_corner = [&](std::uint32_t c) {
        const std::uint32_t f = face_of[c];
        return first[f] + next_of(c - first[f], w.faces[f].size());
    };
    auto point_of = [&](std::uint32_t c) { return w.faces[face_of[c]][c - first[face_of[c]]]; };
    auto join = [&](std::uint32_t c, std::uint32_t d) {
        const std::uint32_t cn = next_corner(c), dn = next_corner(d);
        if (point_of(c) == point_of(d)) {
            links.corners.unite(c, d);
            links.corners.unite(cn, dn);
        } else {
            links.corners.unite(c, dn);
            links.corners.unite(cn, d);
        }
        links.faces.unite(face_of[c], face_of[d]);
    };
    struct Around {
        double angle;
        std::uint32_t corner;
        bool forward;
    };
    std::vector<Around> around;
    for (std::size_t i = 0; i < uses.size();) {
        std::size_t end = i + 1;
        while (end < uses.size() && uses[end].pair == uses[i].pair) ++end;
        const std::size_t m = end - i;
        if (m == 2) join(uses[i].corner, uses[i + 1].corner);
        if (m > 2) {
            // Around the edge from its lower point v to w, seen along v -> w: a
            // face's outward normal n and its walk e give n x e, the direction
            // into the face. A face walking w -> v has the solid just past it
            // (counter-clockwise), so it pairs with the next face round.
            const std::uint32_t c = uses[i].corner;
            const std::uint32_t v = std::min(point_of(c), point_of(next_corner(c)));
            const std::uint32_t to = std::max(point_of(c), point_of(next_corner(c)));
            const Point3 d = vec::normalize_or_zero(vec::sub(w.points[to], w.points[v]));
            const Point3 axis = std::fabs(d.x) <= std::fabs(d.y) && std::fabs(d.x) <= std::fabs(d.z) ? Point3{1, 0, 0}
                                : std::fabs(d.y) <= std::fabs(d.z)                                  ? Point3{0, 1, 0}
                                                                                                    : Point3{0, 0, 1};
            const Point3 x = vec::normalize_or_zero(vec::cross(d, axis));
            const Point3 y = vec::cross(d, x);
            around.clear();
            for (std::size_t k = i; k < end; ++k) {
                const std::uint32_t u = uses[k].corner;
                const bool forward = point_of(u) == v;
                const Point3 into = vec::cross(w.normal[face_of[u]], forward ? d : vec::scale(d, -1.0));
                around.push_back({std::atan2(vec::dot(into, y), vec::dot(into, x)), u, forward});
            }
            std::sort(around.begin(), around.end(), [](const Around& a, const Around& b) {
                return a.angle < b.angle || (a.angle == b.angle && a.corner < b.corner);
            });
            for (std::size_t k = 0; k < m; ++k) {
                const Around& a = around[k];
                const Around& b = around[next_of(k, m)];
                if (!a.forward && b.forward) join(a.corner, b.corner);
            }
        }
        i = end;
    }
    return links;
}

}  // namespace vf::Boolean

#include "boolean/slit_rings.h"

#include <algorithm>
#include <cmath>

#include "geometry/ring_geometry.h"
#include "topology/store.h"
#include "utilities/flat_hash.h"

namespace vf::Boolean {
namespace {

std::uint64_t directed(std::uint32_t a, std::uint32_t b) noexcept { return std::uint64_t(a) << 32 | b; }
std::size_t next_of(std::size_t i, std::size_t n) { return i + 1 == n ? 0 : i + 1; }

// Twice the signed area of a ring along the normal n, from its first corner.
double signed_area(const std::vector<Point3>& ring, Point3 n) {
    Point3 sum{};
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        sum = vec::add(sum, vec::cross(vec::sub(ring[i], ring[0]), vec::sub(ring[i + 1], ring[0])));
    return vec::dot(sum, n);
}

// Whether the ring is nothing but spikes: corners it walks out to and
// straight back from (their neighbours are one vertex), dropped with one of
// the two passes of that vertex in turn, leave fewer than three corners. Such
// a ring encloses nothing. (A spike on a ring that encloses something stays:
// it joins a corner where another face touches.)
bool only_spikes(std::vector<std::uint32_t> r) {
    for (std::size_t i = 0; r.size() >= 3 && i < r.size();) {
        const std::size_t m = r.size(), before = (i + m - 1) % m, after = (i + 1) % m;
        if (r[before] != r[after]) {
            ++i;
            continue;
        }
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(std::max(i, after)));
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(std::min(i, after)));
        i = i == 0 ? 0 : i - 1;  // the corner before may be a spike's tip now
    }
    return r.size() < 3;
}

}  // namespace

std::vector<Loops> faces_of_ring(std::vector<std::uint32_t> ring, const std::vector<Point3>& points, Point3 n) {
    Loops loops, todo{std::move(ring)};
    while (!todo.empty()) {
        std::vector<std::uint32_t> r = std::move(todo.back());
        todo.pop_back();
        if (only_spikes(r)) continue;
        const std::size_t m = r.size();
        // Positions i < j where r[i] -> r[i+1] and r[j] -> r[j+1] are the
        // same edge both ways; long rings look the edges up by hash.
        std::size_t at_i = m, at_j = m;
        if (m >= 4 && m <= 64) {
            for (std::size_t i = 0; i < m && at_i == m; ++i)
                for (std::size_t j = i + 2; j < m; ++j)
                    if (r[i] == r[next_of(j, m)] && r[next_of(i, m)] == r[j]) {
                        at_i = i, at_j = j;
                        break;
                    }
        } else if (m > 64) {
            FlatHashMap<std::uint64_t, std::uint32_t, PairHash> position(m);
            for (std::size_t i = 0; i < m; ++i) position.insert_or_assign(directed(r[i], r[next_of(i, m)]), std::uint32_t(i));
            for (std::size_t i = 0; i < m && at_i == m; ++i) {
                const std::uint32_t* j = position.find(directed(r[next_of(i, m)], r[i]));
                if (j && *j >= i + 2) at_i = i, at_j = *j;
            }
        }
        if (at_i == m) {
            loops.push_back(std::move(r));
            continue;
        }
        std::vector<std::uint32_t> a(r.begin() + std::ptrdiff_t(at_i + 1), r.begin() + std::ptrdiff_t(at_j));
        std::vector<std::uint32_t> b;
        for (std::size_t k = at_j + 1; k < at_i + m; ++k) b.push_back(r[k % m]);
        for (auto* loop : {&a, &b})
            if (loop->size() >= 3) todo.push_back(std::move(*loop));
    }
    if (loops.size() <= 1) return loops.empty() ? std::vector<Loops>{} : std::vector<Loops>{std::move(loops)};
    // Loops running the outline's way round are outlines, the others holes,
    // each in the outline that holds its first corner.
    std::vector<Loops> faces;
    std::vector<std::vector<Point3>> outlines;
    std::vector<std::vector<std::uint32_t>> holes;
    std::vector<double> area;
    for (const auto& loop : loops) {
        std::vector<Point3> pts;
        for (std::uint32_t i : loop) pts.push_back(points[i]);
        area.push_back(signed_area(pts, n));
    }
    // Should every loop run against the normal, the largest is the outline.
    const std::size_t largest = static_cast<std::size_t>(
        std::max_element(area.begin(), area.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
        area.begin());
    const bool none_along = std::none_of(area.begin(), area.end(), [](double a) { return a > 0.0; });
    for (std::size_t k = 0; k < loops.size(); ++k) {
        if (area[k] > 0.0 || (none_along && k == largest)) {
            std::vector<Point3> pts;
            for (std::uint32_t i : loops[k]) pts.push_back(points[i]);
            outlines.push_back(std::move(pts));
            faces.push_back({std::move(loops[k])});
        } else {
            holes.push_back(std::move(loops[k]));
        }
    }
    for (auto& hole : holes) {
        const Point3 p = points[hole[0]];
        std::size_t at = 0;
        for (std::size_t k = 0; k < outlines.size(); ++k) {
            const Ring::PlaneFrame frame = Ring::PlaneFrame::make(outlines[k][0], n);
            if (Ring::contains(frame, outlines[k], frame.map(p))) {
                at = k;
                break;
            }
        }
        faces[at].push_back(std::move(hole));
    }
    return faces;
}

}  // namespace vf::Boolean

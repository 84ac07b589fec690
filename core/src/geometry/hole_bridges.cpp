#include "geometry/polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/plane_frame.h"
#include "utilities/interrupt.h"

namespace vf::polygon {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Taken about the ring's first point: about the plane's origin the products
// would carry the digits of the ring's distance from it, and the sign of a
// ring far smaller than that distance would be lost to their rounding.
double signed_area(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring) {
    if (ring.empty()) return 0.0;
    const Flat& o = f[ring[0]];
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const Flat& a = f[ring[i]];
        const Flat& b = f[ring[i + 1]];
        sum += (a.s - o.s) * (b.t - o.t) - (b.s - o.s) * (a.t - o.t);
    }
    return 0.5 * sum;
}

std::size_t rightmost(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < ring.size(); ++i)
        if (f[ring[i]].s > f[ring[best]].s) best = i;
    return best;
}

double cross(const Flat& o, const Flat& a, const Flat& b) {
    return (a.s - o.s) * (b.t - o.t) - (a.t - o.t) * (b.s - o.s);
}

bool finite(const Flat& p) { return std::isfinite(p.s) && std::isfinite(p.t); }

// The rings as linked lists of occurrences of points (a bridge's ends occur
// twice once it is made), with a uniform grid over the plane that holds every
// ring side and every occurrence, so that a bridge is found by looking near
// its hole only.
class Bridger {
public:
    Bridger(const std::vector<Flat>& f, const std::vector<std::uint32_t>& outer,
            const std::vector<std::vector<std::uint32_t>>& holes)
        : f_(f), first_(f.size(), kNone) {
        add_ring(outer);
        joined_.assign(1, true);
        for (const auto& h : holes) {
            add_ring(h);
            joined_.push_back(false);
        }
        head_ = 0;
        build_grid();
    }

    // Joins the ring-th hole (given from its rightmost occurrence m) to the
    // rings joined so far; false when no bridge is found (it stays out).
    bool join(std::uint32_t ring, std::uint32_t m) {
        const std::uint32_t target = target_of(f_[point_[m]]);
        if (target == kNone) return false;
        // prev -> t' (new copy of t) -> m ... last -> m' (new copy of m) -> t -> next:
        // every side keeps its first occurrence, so the grid's entries stay right.
        const std::uint32_t t2 = copy_of(target), m2 = copy_of(m);
        const std::uint32_t before = prev_[target], last = prev_[m];
        link(before, t2);
        link(t2, m);
        link(last, m2);
        link(m2, target);
        if (head_ == target) head_ = t2;
        joined_[ring] = true;
        ring_[t2] = ring_[target];
        ring_[m2] = ring;
        add_side(t2);
        add_side(m2);
        return true;
    }

    std::uint32_t ring_start(std::uint32_t ring) const { return start_[ring]; }

    // The joined ring's points, from the outline's first corner (or the copy
    // made of it before a bridge).
    std::vector<std::uint32_t> walk() const {
        std::vector<std::uint32_t> out;
        std::uint32_t k = head_;
        do {
            out.push_back(point_[k]);
            k = next_[k];
        } while (k != head_);
        return out;
    }

private:
    const Flat& at(std::uint32_t occurrence) const { return f_[point_[occurrence]]; }

    void add_ring(const std::vector<std::uint32_t>& points) {
        const std::uint32_t base = static_cast<std::uint32_t>(point_.size());
        start_.push_back(base);
        const std::uint32_t ring = static_cast<std::uint32_t>(start_.size() - 1);
        for (std::size_t k = 0; k < points.size(); ++k) {
            point_.push_back(points[k]);
            ring_.push_back(ring);
            next_.push_back(base + static_cast<std::uint32_t>((k + 1) % points.size()));
            prev_.push_back(base + static_cast<std::uint32_t>((k + points.size() - 1) % points.size()));
            copies_.push_back(first_[points[k]]);
            first_[points[k]] = base + static_cast<std::uint32_t>(k);
        }
    }

    std::uint32_t copy_of(std::uint32_t k) {
        const std::uint32_t c = static_cast<std::uint32_t>(point_.size());
        point_.push_back(point_[k]);
        ring_.push_back(ring_[k]);
        next_.push_back(kNone);
        prev_.push_back(kNone);
        copies_.push_back(first_[point_[k]]);
        first_[point_[k]] = c;
        return c;
    }

    void link(std::uint32_t a, std::uint32_t b) {
        next_[a] = b;
        prev_[b] = a;
    }

    // ---- the grid ----
    void build_grid() {
        double smin = std::numeric_limits<double>::infinity(), smax = -smin, tmin = smin, tmax = -smin;
        std::size_t count = 0;
        for (std::uint32_t k = 0; k < point_.size(); ++k) {
            const Flat& p = at(k);
            if (!finite(p)) continue;
            smin = std::min(smin, p.s), smax = std::max(smax, p.s);
            tmin = std::min(tmin, p.t), tmax = std::max(tmax, p.t);
            ++count;
        }
        if (count == 0) return;
        s0_ = smin, t0_ = tmin;
        const double width = smax - smin, height = tmax - tmin;
        // About one occurrence per cell, and a few cells per side on average
        // (rings that run along the same long sides many times).
        const double cells = std::max<double>(1.0, static_cast<double>(count));
        double perimeter = 0.0;
        for (std::uint32_t k = 0; k < point_.size(); ++k)
            if (finite(at(k)) && finite(at(next_[k])))
                perimeter += std::fabs(at(next_[k]).s - at(k).s) + std::fabs(at(next_[k]).t - at(k).t);
        cell_ = std::max(std::sqrt(width * height / cells), perimeter / (4.0 * cells));
        if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = std::max(width, height) / cells;
        if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
        cols_ = static_cast<std::uint32_t>(std::min(4.0 * cells, std::floor(width / cell_) + 1.0));
        rows_ = static_cast<std::uint32_t>(std::min(4.0 * cells, std::floor(height / cell_) + 1.0));
        cols_ = std::max<std::uint32_t>(cols_, 1), rows_ = std::max<std::uint32_t>(rows_, 1);
        sides_.resize(std::size_t(cols_) * rows_);
        corners_.resize(std::size_t(cols_) * rows_);
        for (std::uint32_t k = 0; k < point_.size(); ++k) {
            if (!finite(at(k))) continue;
            corners_[cell(col_of(at(k).s), row_of(at(k).t))].push_back(k);
            add_side(k);
        }
    }

    std::uint32_t col_of(double s) const {
        return static_cast<std::uint32_t>(std::clamp(std::floor((s - s0_) / cell_), 0.0, double(cols_ - 1)));
    }
    std::uint32_t row_of(double t) const {
        return static_cast<std::uint32_t>(std::clamp(std::floor((t - t0_) / cell_), 0.0, double(rows_ - 1)));
    }
    std::size_t cell(std::uint32_t col, std::uint32_t row) const { return std::size_t(row) * cols_ + col; }

    // Registers the side from occurrence k to the next in every cell it may
    // cross (row by row, its span widened a little against rounding).
    void add_side(std::uint32_t k) {
        const Flat& a = at(k);
        const Flat& b = at(next_[k]);
        if (!finite(a) || !finite(b) || a.t == b.t || sides_.empty()) return;
        const double pad = 1e-6 * cell_;
        const std::uint32_t r0 = row_of(std::min(a.t, b.t) - pad), r1 = row_of(std::max(a.t, b.t) + pad);
        for (std::uint32_t r = r0; r <= r1; ++r) {
            const double lo = std::max(std::min(a.t, b.t), t0_ + r * cell_);
            const double hi = std::min(std::max(a.t, b.t), t0_ + (r + 1) * cell_);
            const double sa = a.s + (lo - a.t) * (b.s - a.s) / (b.t - a.t);
            const double sb = a.s + (hi - a.t) * (b.s - a.s) / (b.t - a.t);
            const std::uint32_t c0 = col_of(std::min(sa, sb) - pad), c1 = col_of(std::max(sa, sb) + pad);
            for (std::uint32_t c = c0; c <= c1; ++c) sides_[cell(c, r)].push_back(k);
        }
    }

    // ---- finding the bridge ----

    // The occurrence a bridge from m (a hole's rightmost point) can reach: the
    // nearer end of the first joined side hit by the ray towards +s, or a
    // joined corner inside the triangle between m, the hit and that end,
    // whichever is closest in angle to the ray. kNone when the ray hits nothing.
    std::uint32_t target_of(const Flat& m) const {
        if (sides_.empty() || !finite(m)) return kNone;
        double best_x = std::numeric_limits<double>::infinity();
        std::uint32_t target = kNone;
        // Only sides running towards +t face the ray from inside a ring that
        // runs counter-clockwise; that also picks the right copy of a bridge's ends.
        auto consider = [&](double x, std::uint32_t k) {
            if (x >= m.s && x < best_x) {
                best_x = x;
                target = k;
            }
        };
        const std::uint32_t row = row_of(m.t);
        for (std::uint32_t c = col_of(m.s); c < cols_; ++c) {
            if (s0_ + c * cell_ > best_x) break;
            for (std::uint32_t k : sides_[cell(c, row)]) {
                if (!joined_[ring_[k]]) continue;
                const std::uint32_t k1 = next_[k];
                const Flat& a = at(k);
                const Flat& b = at(k1);
                if (!(a.t < b.t) || m.t < a.t || m.t > b.t) continue;
                if (a.t == m.t) consider(a.s, k);
                else if (b.t == m.t) consider(b.s, k1);
                else consider(a.s + (m.t - a.t) * (b.s - a.s) / (b.t - a.t), a.s > b.s ? k : k1);
            }
        }
        if (target == kNone) return kNone;
        const Flat p = at(target);
        if (p.t == m.t) return choose_copy(target, m);
        // Corners inside the triangle (m, hit, p) may hide p from m.
        const Flat hit{best_x, m.t};
        const double orient = cross(m, hit, p);
        double best_angle = std::fabs(p.t - m.t) / (p.s - m.s);
        double best_dist = p.s - m.s;
        const std::uint32_t c0 = col_of(m.s), c1 = col_of(std::max(hit.s, p.s));
        const std::uint32_t r0 = row_of(std::min(m.t, p.t)), r1 = row_of(std::max(m.t, p.t));
        for (std::uint32_t r = r0; r <= r1; ++r)
            for (std::uint32_t c = c0; c <= c1; ++c)
                for (std::uint32_t k : corners_[cell(c, r)]) {
                    const Flat& q = at(k);
                    if (!joined_[ring_[k]] || point_[k] == point_[target] || q.s <= m.s) continue;
                    const double s1 = cross(m, hit, q) * orient, s2 = cross(hit, p, q) * orient,
                                 s3 = cross(p, m, q) * orient;
                    if (s1 < 0.0 || s2 < 0.0 || s3 < 0.0) continue;
                    const double angle = std::fabs(q.t - m.t) / (q.s - m.s);
                    const double dist = q.s - m.s;
                    if (angle < best_angle || (angle == best_angle && dist < best_dist)) {
                        best_angle = angle;
                        best_dist = dist;
                        target = k;
                    }
                }
        return choose_copy(target, m);
    }

    // Whether m lies in the polygon's angle at occurrence k, strictly (or on
    // its sides too when `closed`); the joined ring runs counter-clockwise.
    bool sees(std::uint32_t k, const Flat& m, bool closed) const {
        const Flat& q = at(k);
        const Flat& prev = at(prev_[k]);
        const Flat& next = at(next_[k]);
        const double to_next = cross(q, next, m), from_prev = cross(q, m, prev);
        if (cross(q, next, prev) > 0.0)  // convex: between the two sides
            return closed ? to_next >= 0.0 && from_prev >= 0.0 : to_next > 0.0 && from_prev > 0.0;
        // reflex or straight: anywhere but the outer wedge between them
        return closed ? !(to_next < 0.0 && from_prev < 0.0) : !(to_next <= 0.0 && from_prev <= 0.0);
    }

    // A ring that already holds bridges passes their ends twice: the bridge
    // must leave from the copy whose angle holds m, or it would cross the ring.
    std::uint32_t choose_copy(std::uint32_t target, const Flat& m) const {
        const std::uint32_t first = first_[point_[target]];
        if (copies_[first] == kNone) return target;
        for (bool closed : {false, true})
            for (std::uint32_t k = first; k != kNone; k = copies_[k])
                if (joined_[ring_[k]] && sees(k, m, closed)) return k;
        return target;
    }

    const std::vector<Flat>& f_;
    // per occurrence
    std::vector<std::uint32_t> point_, ring_, next_, prev_;
    std::vector<std::uint32_t> copies_;  // the next occurrence of the same point
    std::vector<std::uint32_t> first_;   // per point: its latest occurrence
    std::vector<std::uint32_t> start_;   // per ring: its first occurrence
    std::vector<bool> joined_;           // per ring
    std::uint32_t head_ = 0;
    // the grid
    double s0_ = 0.0, t0_ = 0.0, cell_ = 1.0;
    std::uint32_t cols_ = 0, rows_ = 0;
    std::vector<std::vector<std::uint32_t>> sides_;    // per cell: sides by their first occurrence
    std::vector<std::vector<std::uint32_t>> corners_;  // per cell: the rings' own occurrences
};

}  // namespace

std::vector<std::uint32_t> bridge_holes(const std::vector<Point3>& points, const std::vector<std::uint32_t>& outer,
                                        const std::vector<std::vector<std::uint32_t>>& holes, const Point3& normal) {
    if (outer.empty()) return outer;
    const std::vector<Flat> f = flatten(points, normal, points[outer[0]]);
    std::vector<std::vector<std::uint32_t>> rings;
    for (const auto& h : holes)
        if (h.size() >= 3) {
            rings.push_back(h);
            // holes run clockwise
            if (signed_area(f, rings.back()) > 0.0) std::reverse(rings.back().begin(), rings.back().end());
        }
    // Rightmost holes first, so every ray meets the outer ring or a hole
    // already joined to it.
    std::vector<std::size_t> m(rings.size());
    for (std::size_t h = 0; h < rings.size(); ++h) m[h] = rightmost(f, rings[h]);
    std::vector<std::uint32_t> order(rings.size());
    for (std::uint32_t h = 0; h < order.size(); ++h) order[h] = h;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return f[rings[a][m[a]]].s > f[rings[b][m[b]]].s;
    });
    if (rings.empty()) return outer;
    Bridger bridger(f, outer, rings);
    for (std::uint32_t h : order) {
        interrupt::poll();
        bridger.join(h + 1, bridger.ring_start(h + 1) + static_cast<std::uint32_t>(m[h]));
    }
    return bridger.walk();
}

}  // namespace vf::polygon

#include "mesh/polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/candidate_grid.h"
#include "mesh/plane_frame.h"
#include "utilities/vec3.h"

namespace vf::polygon {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Where a point falls relative to the triangle (a, b, c): barycentric (u, v)
// of its orthogonal projection onto the triangle's plane, in a fixed
// operation order so that the closed test is reproducible to the bit.
class TriangleFrame {
public:
    TriangleFrame(const Point3& a, const Point3& b, const Point3& c)
        : a_(a), e1_(vec::sub(b, a)), e2_(vec::sub(c, a)) {
        d11_ = vec::dot(e1_, e1_);
        d12_ = vec::dot(e1_, e2_);
        d22_ = vec::dot(e2_, e2_);
        inv_ = 1.0 / (d11_ * d22_ - d12_ * d12_);
    }
    // Bounds inclusive, and a little beyond: a corner on a side of the
    // triangle whose coordinates round to just outside (a cut line through
    // several corners) still blocks, or the ear would reach across it. A NaN
    // comparison counts as outside.
    bool contains_closed(const Point3& q) const {
        constexpr double kSlack = 1e-12;
        double u, v;
        coordinates(q, u, v);
        return u >= -kSlack && v >= -kSlack && u + v <= 1.0 + kSlack;
    }
private:
    void coordinates(const Point3& q, double& u, double& v) const {
        Point3 p = vec::sub(q, a_);
        double d1 = vec::dot(e1_, p);
        double d2 = vec::dot(e2_, p);
        u = (d22_ * d1 - d12_ * d2) * inv_;
        v = (d11_ * d2 - d12_ * d1) * inv_;
    }
    Point3 a_, e1_, e2_;
    double d11_, d12_, d22_, inv_;
};

// Ring positions still to be examined, with a cheap "first one" query.
class PositionSet {
public:
    explicit PositionSet(std::size_t n) : words_((n + 63) / 64, 0) {}
    void insert(std::uint32_t i) {
        words_[i / 64] |= std::uint64_t(1) << (i % 64);
        low_ = std::min<std::size_t>(low_, i / 64);
    }
    void erase(std::uint32_t i) { words_[i / 64] &= ~(std::uint64_t(1) << (i % 64)); }
    std::uint32_t first() {
        while (low_ < words_.size() && words_[low_] == 0) ++low_;
        if (low_ == words_.size()) return kNone;
        return static_cast<std::uint32_t>(low_ * 64 + static_cast<std::size_t>(__builtin_ctzll(words_[low_])));
    }

private:
    std::vector<std::uint64_t> words_;
    std::size_t low_ = 0;
};

// Ear clipping over a doubly linked ring. Cutting an ear only changes the
// corners of its two neighbours and removes one candidate blocker, so every
// other position keeps the verdict it had: the scan resumes at the first
// position whose verdict is open instead of re-testing from the start, which
// cuts exactly the ears a full restart would cut. Blockers are looked up
// through a grid of the corners where one can be trusted.
class EarClipper {
public:
    EarClipper(const std::vector<Point3>& points, const Point3& normal)
        : pts_(points), normal_(normal), n_(static_cast<std::uint32_t>(points.size())), prev_(n_), next_(n_),
          state_(n_, Open), blocker_(n_, kNone), dependents_(n_), open_(n_),
          grid_(CandidateGrid::build(points, normal)) {
        for (std::uint32_t i = 0; i < n_; ++i) {
            prev_[i] = i == 0 ? n_ - 1 : i - 1;
            next_[i] = i + 1 == n_ ? 0 : i + 1;
            open_.insert(i);
        }
        alive_ = n_;
    }

    std::vector<Corner> run() {
        if (n_ < 3) return {};
        out_.reserve(n_ - 2);
        while (alive_ > 3) {
            std::uint32_t i = open_.first();
            if (i == kNone) {
                if (cut_flat_corner() || cut_touching_ear()) continue;
                return std::move(out_);  // the ring crosses itself
            }
            open_.erase(i);
            if (!convex(i)) {
                state_[i] = NotConvex;
                continue;
            }
            std::uint32_t b = find_blocker(i);
            if (b != kNone) {
                state_[i] = Blocked;
                blocker_[i] = b;
                dependents_[b].push_back(i);
                continue;
            }
            cut(i);
        }
        out_.push_back({head_, next_[head_], next_[next_[head_]]});
        return std::move(out_);
    }

private:
    enum State : std::uint8_t { Open, NotConvex, Blocked, Removed };

    bool convex(std::uint32_t i) const {
        const Point3& a = pts_[prev_[i]];
        const Point3& b = pts_[i];
        const Point3& c = pts_[next_[i]];
        return vec::dot(vec::cross(vec::sub(b, a), vec::sub(c, b)), normal_) > 0.0;
    }

    // Any remaining corner (other than the three) in the closed triangle.
    // Which one is found does not matter: only whether there is one.
    std::uint32_t find_blocker(std::uint32_t i) const {
        const std::uint32_t p = prev_[i], q = next_[i];
        TriangleFrame frame(pts_[p], pts_[i], pts_[q]);
        if (grid_) {
            std::uint32_t found = kNone;
            bool filtered = grid_->visit_near(p, i, q, [&](std::uint32_t j) {
                if (j == p || j == i || j == q || state_[j] == Removed || !frame.contains_closed(pts_[j]))
                    return false;
                found = j;
                return true;
            });
            if (filtered) return found;
        }
        for (std::uint32_t j = next_[next_[i]]; j != prev_[i]; j = next_[j])
            if (frame.contains_closed(pts_[j])) return j;
        return kNone;
    }

    void reopen(std::uint32_t i) {
        if (state_[i] == Removed) return;
        state_[i] = Open;
        open_.insert(i);
    }

    void cut(std::uint32_t i) {
        const std::uint32_t p = prev_[i];
        const std::uint32_t q = next_[i];
        out_.push_back({p, i, q});
        state_[i] = Removed;
        open_.erase(i);
        next_[p] = q;
        prev_[q] = p;
        if (head_ == i) head_ = q;
        --alive_;
        reopen(p);
        reopen(q);
        for (std::uint32_t d : dependents_[i])
            if (state_[d] == Blocked && blocker_[d] == i) reopen(d);
        std::vector<std::uint32_t>().swap(dependents_[i]);
    }

    // A straight or zero-length corner: cutting it leaves the outline as it was.
    bool flat(std::uint32_t i) const {
        Point3 e1 = vec::sub(pts_[i], pts_[prev_[i]]);
        Point3 e2 = vec::sub(pts_[next_[i]], pts_[i]);
        return vec::length(vec::cross(e1, e2)) <= 1e-12 * vec::length(e1) * vec::length(e2);
    }

    bool cut_flat_corner() {
        std::uint32_t i = head_;
        for (std::uint32_t k = 0; k < alive_; ++k, i = next_[i])
            if (flat(i)) {
                cut(i);
                return true;
            }
        return false;
    }

    // A convex corner whose closed triangle holds no corner except copies of
    // its own three points: rings that pass a point twice (repeated points,
    // the ends of bridges to holes) have no ear under the plain test. A corner
    // merely on the triangle's border still blocks, or a later ear could
    // reach across it.
    bool cut_touching_ear() {
        std::uint32_t i = head_;
        for (std::uint32_t k = 0; k < alive_; ++k, i = next_[i]) {
            if (!convex(i)) continue;
            const Point3& a = pts_[prev_[i]];
            const Point3& b = pts_[i];
            const Point3& c = pts_[next_[i]];
            TriangleFrame frame(a, b, c);
            bool empty = true;
            for (std::uint32_t j = next_[next_[i]]; j != prev_[i] && empty; j = next_[j]) {
                const Point3& q = pts_[j];
                empty = q == a || q == b || q == c || !frame.contains_closed(q);
            }
            if (empty) {
                cut(i);
                return true;
            }
        }
        return false;
    }

    const std::vector<Point3>& pts_;
    const Point3 normal_;
    const std::uint32_t n_;
    std::vector<std::uint32_t> prev_, next_;
    std::vector<State> state_;
    std::vector<std::uint32_t> blocker_;
    std::vector<std::vector<std::uint32_t>> dependents_;  // positions each position blocks
    PositionSet open_;
    std::unique_ptr<CandidateGrid> grid_;  // null: every test scans the whole ring
    std::uint32_t head_ = 0;  // first remaining position
    std::uint32_t alive_ = 0;
    std::vector<Corner> out_;
};

double signed_area(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Flat& a = f[ring[i]];
        const Flat& b = f[ring[(i + 1) % ring.size()]];
        sum += a.s * b.t - b.s * a.t;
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

// Whether m lies in the polygon's angle at ring position k, strictly (or on
// its sides too when `closed`); the ring runs counter-clockwise.
bool sees(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, std::size_t k, const Flat& m,
          bool closed) {
    const std::size_t n = ring.size();
    const Flat& q = f[ring[k]];
    const Flat& prev = f[ring[(k + n - 1) % n]];
    const Flat& next = f[ring[(k + 1) % n]];
    const double to_next = cross(q, next, m), from_prev = cross(q, m, prev);
    if (cross(q, next, prev) > 0.0)  // convex: between the two sides
        return closed ? to_next >= 0.0 && from_prev >= 0.0 : to_next > 0.0 && from_prev > 0.0;
    // reflex or straight: anywhere but the outer wedge between them
    return closed ? !(to_next < 0.0 && from_prev < 0.0) : !(to_next <= 0.0 && from_prev <= 0.0);
}

// A ring that already holds bridges passes their ends twice: the bridge
// must leave from the copy whose angle holds m, or it would cross the ring.
std::uint32_t choose_copy(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, std::uint32_t target,
                          const Flat& m) {
    std::vector<std::uint32_t> copies;
    for (std::size_t k = 0; k < ring.size(); ++k)
        if (ring[k] == ring[target]) copies.push_back(static_cast<std::uint32_t>(k));
    if (copies.size() < 2) return target;
    for (bool closed : {false, true})
        for (std::uint32_t k : copies)
            if (sees(f, ring, k, m, closed)) return k;
    return target;
}

// The ring position a bridge from `m` (the hole's rightmost point) can reach:
// the nearer end of the first ring edge hit by the ray towards +s, or a ring
// corner inside the triangle between m, the hit and that end, whichever is
// closest in angle to the ray. kNone when the ray hits nothing.
std::uint32_t bridge_target(const std::vector<Flat>& f, const std::vector<std::uint32_t>& ring, const Flat& m) {
    const std::size_t n = ring.size();
    double best_x = std::numeric_limits<double>::infinity();
    std::uint32_t target = kNone;
    // Only edges running towards +t face the ray from inside a ring that runs
    // counter-clockwise; that also picks the right copy of a bridge's ends.
    auto consider = [&](double x, std::size_t position) {
        if (x >= m.s && x < best_x) {
            best_x = x;
            target = static_cast<std::uint32_t>(position);
        }
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t k1 = (k + 1) % n;
        const Flat& a = f[ring[k]];
        const Flat& b = f[ring[k1]];
        if (!(a.t < b.t) || m.t < a.t || m.t > b.t) continue;
        if (a.t == m.t) consider(a.s, k);
        else if (b.t == m.t) consider(b.s, k1);
        else consider(a.s + (m.t - a.t) * (b.s - a.s) / (b.t - a.t), a.s > b.s ? k : k1);
    }
    if (target == kNone) return kNone;
    const Flat p = f[ring[target]];
    if (p.t == m.t) return target;
    // Corners inside the triangle (m, hit, p) may hide p from m.
    const Flat hit{best_x, m.t};
    auto side = [](const Flat& o, const Flat& a, const Flat& b) {
        return (a.s - o.s) * (b.t - o.t) - (a.t - o.t) * (b.s - o.s);
    };
    const double orient = side(m, hit, p);
    double best_angle = std::fabs(p.t - m.t) / (p.s - m.s);
    double best_dist = p.s - m.s;
    for (std::size_t k = 0; k < n; ++k) {
        const Flat& q = f[ring[k]];
        if (k == target || q.s <= m.s) continue;
        double s1 = side(m, hit, q) * orient, s2 = side(hit, p, q) * orient, s3 = side(p, m, q) * orient;
        if (s1 < 0.0 || s2 < 0.0 || s3 < 0.0) continue;
        double angle = std::fabs(q.t - m.t) / (q.s - m.s);
        double dist = q.s - m.s;
        if (angle < best_angle || (angle == best_angle && dist < best_dist)) {
            best_angle = angle;
            best_dist = dist;
            target = static_cast<std::uint32_t>(k);
        }
    }
    return choose_copy(f, ring, target, m);
}

}  // namespace

std::vector<Corner> ear_clip(const std::vector<Point3>& points, const Point3& normal) {
    if (points.size() >= kNone) throw KernelError("Polygon has too many vertices");
    return EarClipper(points, normal).run();
}

std::vector<std::uint32_t> bridge_holes(const std::vector<Point3>& points, const std::vector<std::uint32_t>& outer,
                                        const std::vector<std::vector<std::uint32_t>>& holes, const Point3& normal) {
    if (outer.empty()) return outer;
    const std::vector<Flat> f = flatten(points, normal, points[outer[0]]);
    std::vector<std::vector<std::uint32_t>> rings;
    for (const auto& h : holes)
        if (h.size() >= 3) rings.push_back(h);
    // Rightmost holes first, so every ray meets the outer ring or a hole
    // already joined to it.
    std::stable_sort(rings.begin(), rings.end(), [&](const auto& a, const auto& b) {
        return f[a[rightmost(f, a)]].s > f[b[rightmost(f, b)]].s;
    });
    std::vector<std::uint32_t> ring = outer;
    for (auto& hole : rings) {
        if (signed_area(f, hole) > 0.0) std::reverse(hole.begin(), hole.end());  // holes run clockwise
        const std::size_t m = rightmost(f, hole);
        const std::uint32_t target = bridge_target(f, ring, f[hole[m]]);
        if (target == kNone) continue;
        std::vector<std::uint32_t> joined;
        joined.reserve(ring.size() + hole.size() + 2);
        joined.insert(joined.end(), ring.begin(), ring.begin() + target + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(m + k) % hole.size()]);
        joined.insert(joined.end(), ring.begin() + target, ring.end());
        ring = std::move(joined);
    }
    return ring;
}

}  // namespace vf::polygon

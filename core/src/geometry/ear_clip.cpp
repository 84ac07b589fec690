// Ear clipping that cuts the ears in the order of the plain restarting scan,
// with the blocker test answered through an index of the corners.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/corner_index.h"
#include "geometry/polygon_triangulation.h"
#include "utilities/errors.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::polygon {
namespace {

constexpr std::uint32_t kNone = CornerIndex::kNone;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// A corner within this many units of rounding (of the largest coordinate in
// play) of a triangle's side lies on it.
constexpr double kOnSide = 16.0;
// A corner within this many units of rounding of the line through its
// neighbours is straight: never convex, so never cut as a zero-area ear.
constexpr double kStraight = 64.0;
// Barycentric slack of the closed test whatever the coordinates: the
// rounding of the dot products themselves. A fixed fraction of the triangle
// would hide features that small beside a large ear (a tiny hole next to a
// long bridge).
constexpr double kSlack = 16.0 * kEps;

struct SideHash {
    std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(mix_hash(key)); }
};

double magnitude(const Point3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// Where a point falls relative to the triangle (a, b, c): the barycentric
// coordinates (u, v) of its orthogonal projection onto the triangle's plane,
// taken as dot products with fixed vectors, (p - a).wu and (p - a).wv, whose
// rounding stays small however thin the triangle (a corner on a side must be
// found on it), and which bound the coordinates over a box as well.
class TriangleFrame {
public:
    // `reach`: the distance within which a point beside a side counts as on it.
    TriangleFrame(const Point3& a, const Point3& b, const Point3& c, double reach) : a_(a) {
        const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, a);
        const Point3 n = vec::cross(e1, e2);
        const double nn = vec::dot(n, n);
        wu_ = vec::scale(vec::cross(e2, n), 1.0 / nn);
        wv_ = vec::scale(vec::cross(n, e1), 1.0 / nn);
        // Each coordinate is the distance from a side over the height above
        // it of the opposite corner: reach / height is reach * side / twice the area.
        const double twice_area = std::sqrt(nn);
        slack_u_ = std::max(kSlack, reach * vec::length(e2) / twice_area);
        slack_v_ = std::max(kSlack, reach * vec::length(e1) / twice_area);
        slack_w_ = std::max(kSlack, reach * vec::distance(c, b) / twice_area);
        trusted_ = std::isfinite(nn) && nn > 0.0 && std::isfinite(slack_u_ + slack_v_ + slack_w_) &&
                   std::isfinite(vec::dot(wu_, wu_) + vec::dot(wv_, wv_));
        per_reach_ = 16.0 * kEps * (vec::length(wu_) + vec::length(wv_));
        // The triangle's extent across each axis seen along its normal (the
        // prism's other separating directions), widened by how far the slack
        // moves its corners.
        const double longest = std::max({vec::length(e1), vec::length(e2), vec::distance(c, b)});
        const double moved = (slack_u_ + slack_v_ + slack_w_ + 16.0 * kEps) * longest;
        const Point3 axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
        for (int k = 0; k < 3; ++k) {
            across_[k] = vec::cross(n, axes[k]);
            const double pb = vec::dot(e1, across_[k]), pc = vec::dot(e2, across_[k]);
            const double pad = moved * vec::length(across_[k]);
            span_lo_[k] = std::min({0.0, pb, pc}) - pad;
            span_hi_[k] = std::max({0.0, pb, pc}) + pad;
        }
    }

    // Bounds inclusive, and a little beyond: a corner on a side of the
    // triangle whose coordinates round to just outside (a cut line through
    // several corners) still blocks, or the ear would reach across it. A NaN
    // comparison counts as outside.
    bool contains_closed(const Point3& q) const {
        const Point3 p = vec::sub(q, a_);
        const double u = vec::dot(p, wu_);
        const double v = vec::dot(p, wv_);
        return u >= -slack_u_ && v >= -slack_v_ && u + v <= 1.0 + slack_w_;
    }

    // False when the box test cannot be relied on (coordinates that overflow):
    // then every corner is tested.
    bool trusted() const { return trusted_; }

    // Whether a point of the box [lo, hi] may pass contains_closed: the
    // coordinates' bounds over the box, widened by both tests' rounding.
    bool may_hold(const Point3& lo, const Point3& hi) const {
        const Point3 dl = vec::sub(lo, a_), dh = vec::sub(hi, a_);
        // At least the distance from a to any point of the box.
        const double reach = std::max(std::fabs(dl.x), std::fabs(dh.x)) + std::max(std::fabs(dl.y), std::fabs(dh.y)) +
                             std::max(std::fabs(dl.z), std::fabs(dh.z));
        const double margin = 1e-9 + per_reach_ * reach;
        auto high = [&](const Point3& w) {
            return std::max(w.x * dl.x, w.x * dh.x) + std::max(w.y * dl.y, w.y * dh.y) +
                   std::max(w.z * dl.z, w.z * dh.z);
        };
        for (int k = 0; k < 3; ++k) {
            const Point3& w = across_[k];
            const double pad = 16.0 * kEps * reach * vec::length(w);
            if (high(w) < span_lo_[k] - pad) return false;
            const double low = std::min(w.x * dl.x, w.x * dh.x) + std::min(w.y * dl.y, w.y * dh.y) +
                               std::min(w.z * dl.z, w.z * dh.z);
            if (low > span_hi_[k] + pad) return false;
        }
        if (high(wu_) < -(slack_u_ + margin)) return false;
        if (high(wv_) < -(slack_v_ + margin)) return false;
        const Point3 ws = vec::add(wu_, wv_);
        const double low = std::min(ws.x * dl.x, ws.x * dh.x) + std::min(ws.y * dl.y, ws.y * dh.y) +
                           std::min(ws.z * dl.z, ws.z * dh.z);
        return !(low > 1.0 + slack_w_ + margin);
    }

private:
    Point3 a_, wu_{}, wv_{};
    double slack_u_, slack_v_, slack_w_;
    double per_reach_ = 0.0;
    Point3 across_[3];
    double span_lo_[3], span_hi_[3];
    bool trusted_ = false;
};

// A set of ring positions with a fast "first one": bit words, and above
// them words whose bits say which words below are not empty.
class PositionSet {
public:
    PositionSet() = default;
    // Empty, for positions below n; the room is reused.
    void reset(std::size_t n) {
        std::size_t words = (n + 63) / 64, count = 0;
        do {
            if (levels_.size() == count) levels_.emplace_back();
            levels_[count++].assign(std::max<std::size_t>(words, 1), 0);
            words = (words + 63) / 64;
        } while (levels_[count - 1].size() > 1);
        levels_.resize(count);
    }
    void insert(std::uint32_t i) {
        std::size_t k = i;
        for (auto& level : levels_) {
            level[k / 64] |= std::uint64_t(1) << (k % 64);
            k /= 64;
        }
    }
    void erase(std::uint32_t i) {
        std::size_t k = i;
        for (auto& level : levels_) {
            std::uint64_t& word = level[k / 64];
            word &= ~(std::uint64_t(1) << (k % 64));
            if (word != 0) return;
            k /= 64;
        }
    }
    std::uint32_t first() const {
        if (levels_.back()[0] == 0) return kNone;
        std::size_t k = 0;
        for (std::size_t l = levels_.size(); l-- > 0;)
            k = k * 64 + static_cast<std::size_t>(__builtin_ctzll(levels_[l][k]));
        return static_cast<std::uint32_t>(k);
    }

private:
    std::vector<std::vector<std::uint64_t>> levels_;  // finest first
};

// Ear clipping over a doubly linked ring. Cutting an ear only changes the
// corners of its two neighbours and removes one candidate blocker, so every
// other position keeps the verdict it had: the scan resumes at the first
// position whose verdict is open instead of re-testing from the start, which
// cuts exactly the ears a full restart would cut.
//
// When no position is an ear, fallbacks keep degenerate rings whole, in this
// order: a convex corner whose triangle holds only copies of its own three
// points (rings that pass a point twice: repeated points, the ends of bridges
// to holes), its verdicts kept the same way, unless its cut would lay a side
// over a side already in the ring (a slit of no area would be left); then the
// first corner whose triangle has no area up to rounding; then such a corner
// that lays a side over another.
}  // namespace

// The state of one clipping; reset for the next ring, its room kept.
class EarClipper {
public:
    void reset(const std::vector<Point3>& points, const Point3& normal) {
        pts_ = &points;
        normal_ = normal;
        n_ = static_cast<std::uint32_t>(points.size());
        prev_.resize(n_);
        next_.resize(n_);
        index_.reset(points);
        open_[0].reset(n_);
        open_[1].reset(n_);
        flat_.reset(n_);
        doubling_.reset(n_);
        sides_.clear();
        scale_ = 0.0;
        head_ = 0;
        out_.clear();
        interrupt::for_polling(n_, [&](std::size_t k) {
            const auto i = static_cast<std::uint32_t>(k);
            prev_[i] = i == 0 ? n_ - 1 : i - 1;
            next_[i] = i + 1 == n_ ? 0 : i + 1;
        });
        std::uint32_t finite = 0;
        interrupt::for_polling(n_, [&](std::size_t i) {
            const Point3& p = points[i];
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
                scale_ = std::max(scale_, magnitude(p));
                ++finite;
            }
        });
        // Without a point passed twice the touching test is the strict one.
        modes_ = index_.positions() < finite ? 2 : 1;
        for (int k = 0; k < modes_; ++k) {
            const Mode m = Mode(k);
            state_[m].assign(n_, Open);
            blocker_[m].assign(n_, kNone);
            for (auto& d : dependents_[m]) d.clear();
            dependents_[m].resize(index_.positions());
            interrupt::for_polling(n_, [&](std::size_t i) { open_[m].insert(static_cast<std::uint32_t>(i)); });
        }
        interrupt::for_polling(n_, [&](std::size_t k) {
            const auto i = static_cast<std::uint32_t>(k);
            update_flat(i);
            if (modes_ == 2) count_side(i, next_[i], +1);
        });
        alive_ = n_;
        budget_ = 50'000'000ull + 1000ull * n_;
    }

    const std::vector<Corner>& run() {
        if (n_ < 3) return out_;
        out_.reserve(n_ - 2);
        for (std::size_t steps = 0; alive_ > 3; ++steps) {
            interrupt::poll_every(steps);
            if (step(Strict) || (modes_ == 2 && step(Touching))) continue;
            std::uint32_t i = flat_.first();
            if (i == kNone) i = doubling_.first();
            if (i == kNone) return out_;  // the ring crosses itself
            cut(i);
        }
        out_.push_back({head_, next_[head_], next_[next_[head_]]});
        return out_;
    }

private:
    enum Mode : std::uint8_t { Strict, Touching };
    enum State : std::uint8_t { Open, NotConvex, Blocked, Doubling, Removed };

    // Examines the first open position of the mode; false when none is open.
    bool step(Mode m) {
        const std::uint32_t i = open_[m].first();
        if (i == kNone) return false;
        open_[m].erase(i);
        if (!convex(i)) {
            state_[m][i] = NotConvex;
            return true;
        }
        const std::uint32_t b = find_blocker(m, i);
        if (b != kNone) {
            state_[m][i] = Blocked;
            blocker_[m][i] = b;
            dependents_[m][b].push_back(i);
            return true;
        }
        if (m == Touching && doubles_a_side(i)) {
            state_[m][i] = Doubling;
            doubling_.insert(i);
            return true;
        }
        cut(i);
        return true;
    }

    static std::uint64_t side_key(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
    }

    // Sides of the remaining ring between two positions, counted both ways round.
    void count_side(std::uint32_t a, std::uint32_t b, std::int32_t change) {
        const std::uint64_t key = side_key(index_.position_of(a), index_.position_of(b));
        std::int32_t* count = sides_.find(key);
        if (count) *count += change;
        else sides_.insert_or_assign(key, change);
    }

    // Whether the cut's new side (prev, next) runs where a side of the ring already does.
    bool doubles_a_side(std::uint32_t i) const {
        const std::int32_t* count = sides_.find(side_key(index_.position_of(prev_[i]), index_.position_of(next_[i])));
        return count && *count > 0;
    }

    // cross(b - a, c - b) along the normal, beyond what rounding of the
    // three points can make of a straight corner.
    bool convex(std::uint32_t i) const {
        const Point3& a = (*pts_)[prev_[i]];
        const Point3& b = (*pts_)[i];
        const Point3& c = (*pts_)[next_[i]];
        const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, b);
        const double turn = vec::dot(vec::cross(e1, e2), normal_);
        if (!(turn > 0.0)) return false;
        const double side = std::max({vec::length(e1), vec::length(e2), vec::distance(c, a)});
        const double reach = kStraight * kEps * std::max({magnitude(a), magnitude(b), magnitude(c)});
        return turn > reach * side;
    }

    // A triangle with no area up to rounding, or a corner on a zero-length side:
    // cutting it leaves the outline as it was.
    bool flat(std::uint32_t i) const {
        const Point3& a = (*pts_)[prev_[i]];
        const Point3& b = (*pts_)[i];
        const Point3& c = (*pts_)[next_[i]];
        const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, b);
        const double side = std::max({vec::length(e1), vec::length(e2), vec::distance(c, a)});
        const double reach = kStraight * kEps * std::max({magnitude(a), magnitude(b), magnitude(c)});
        return vec::length(vec::cross(e1, e2)) <= reach * side;
    }

    void update_flat(std::uint32_t i) {
        if (flat(i)) flat_.insert(i);
        else flat_.erase(i);
    }

    // The position of a remaining corner other than the three that lies in the
    // closed triangle; in touching mode copies of the three points do not count.
    std::uint32_t find_blocker(Mode m, std::uint32_t i) {
        const std::uint32_t own[3] = {index_.position_of(prev_[i]), index_.position_of(i),
                                      index_.position_of(next_[i])};
        const TriangleFrame frame((*pts_)[prev_[i]], (*pts_)[i], (*pts_)[next_[i]], kOnSide * kEps * scale_);
        auto blocks = [&](std::uint32_t p) {
            const std::uint32_t mine = (p == own[0]) + (p == own[1]) + (p == own[2]);
            const bool counts = m == Strict ? index_.alive(p) > mine : mine == 0;
            return counts && frame.contains_closed(index_.point(p));
        };
        std::uint64_t steps = 0;
        std::uint32_t found;
        if (frame.trusted()) {
            found = index_.find([&](const Point3& lo, const Point3& hi) { return frame.may_hold(lo, hi); }, blocks,
                                steps);
        } else {
            found = kNone;
            for (std::uint32_t p = 0; p < index_.positions() && found == kNone; ++p, ++steps)
                if (index_.alive(p) > 0 && blocks(p)) found = p;
        }
        spend(steps);
        return found;
    }

    // Rings can be built to make the ear search slow (corners that block one
    // another by turns, slivers that defeat the index): past a fixed amount
    // of work, proportional to the corners, the ring is refused.
    void spend(std::uint64_t steps) {
        if (steps > budget_) throw KernelError("Polygon is too degenerate to triangulate");
        budget_ -= steps;
    }

    void reopen(Mode m, std::uint32_t i) {
        if (state_[m][i] == Removed) return;
        if (state_[m][i] == Doubling) doubling_.erase(i);
        state_[m][i] = Open;
        open_[m].insert(i);
    }

    void reopen_dependents(Mode m, std::uint32_t position) {
        for (std::uint32_t d : dependents_[m][position])
            if (state_[m][d] == Blocked && blocker_[m][d] == position) reopen(m, d);
        dependents_[m][position].clear();
    }

    void cut(std::uint32_t i) {
        const std::uint32_t p = prev_[i];
        const std::uint32_t q = next_[i];
        out_.push_back({p, i, q});
        next_[p] = q;
        prev_[q] = p;
        if (head_ == i) head_ = q;
        --alive_;
        flat_.erase(i);
        doubling_.erase(i);
        update_flat(p);
        update_flat(q);
        if (modes_ == 2) {
            count_side(p, i, -1);
            count_side(i, q, -1);
            count_side(p, q, +1);
        }
        index_.remove(i);
        const std::uint32_t at = index_.position_of(i);
        for (int k = 0; k < modes_; ++k) {
            const Mode m = Mode(k);
            state_[m][i] = Removed;
            open_[m].erase(i);
            reopen(m, p);
            reopen(m, q);
        }
        if (at == kNone) return;
        // A position blocks a strict test while it holds a corner besides the
        // triangle's own three, and a touching test while it holds any.
        if (index_.alive(at) <= 3) reopen_dependents(Strict, at);
        if (modes_ == 2 && index_.alive(at) == 0) reopen_dependents(Touching, at);
    }

    const std::vector<Point3>* pts_ = nullptr;
    Point3 normal_{};
    std::uint32_t n_ = 0;
    std::vector<std::uint32_t> prev_, next_;
    CornerIndex index_;
    std::vector<State> state_[2];
    std::vector<std::uint32_t> blocker_[2];                  // per blocked corner: the position it waits on
    std::vector<std::vector<std::uint32_t>> dependents_[2];  // per position: the corners it may block
    PositionSet open_[2];
    PositionSet flat_;      // flat corners among the remaining ones
    PositionSet doubling_;  // touching ears whose cut would double a side
    FlatHashMap<std::uint64_t, std::int32_t, SideHash> sides_;
    double scale_ = 0.0;  // largest finite coordinate magnitude
    int modes_ = 1;       // Strict only, or Touching too
    std::uint64_t budget_ = 0;
    std::uint32_t head_ = 0;  // first remaining position
    std::uint32_t alive_ = 0;
    std::vector<Corner> out_;
};

EarClipping::EarClipping() : clipper_(std::make_unique<EarClipper>()) {}
EarClipping::~EarClipping() = default;
EarClipping::EarClipping(EarClipping&&) noexcept = default;
EarClipping& EarClipping::operator=(EarClipping&&) noexcept = default;

const std::vector<Corner>& EarClipping::clip(const std::vector<Point3>& points, const Point3& normal) {
    if (points.size() >= kNone) throw KernelError("Polygon has too many vertices");
    clipper_->reset(points, normal);
    return clipper_->run();
}

std::vector<Corner> ear_clip(const std::vector<Point3>& points, const Point3& normal) {
    return EarClipping().clip(points, normal);
}

}  // namespace vf::polygon

#include "graph/coincident_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "topology/store.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::graph {

namespace {

constexpr double kFlatExtent = 0.001;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Grid cells per axis at most: three cell numbers pack into one 64-bit key.
constexpr std::int64_t kCells = std::int64_t{1} << 21;

int u_axis(int flat) noexcept { return flat == 0 ? 1 : 0; }
int v_axis(int flat) noexcept { return flat == 2 ? 1 : 2; }

// A finite, non-empty interval. Faces with an infinite bound or an empty side
// (no coordinates on it) are compared with their whole group instead.
bool proper(double lo, double hi) noexcept { return std::isfinite(lo) && std::isfinite(hi) && lo <= hi; }

// Cell numbers along one axis: floor((x - origin) / size) kept within
// [0, kCells - 1]. Monotone in x, so two intervals that meet share a cell.
struct GridAxis {
    double origin = 0.0;
    double size = kInf;
    std::int64_t cell(double x) const noexcept {
        const double f = (x - origin) / size;
        if (!(f >= 0.0)) return 0;  // an infinite size over an infinite span too
        if (!(f < static_cast<double>(kCells - 1))) return kCells - 1;
        return static_cast<std::int64_t>(f);
    }
};

// The cells holding each face, from the faces of each cell.
class FaceCells {
public:
    FaceCells(std::size_t face_count, const std::vector<std::vector<std::uint32_t>>& cell_faces)
        : offsets_(face_count + 1, 0) {
        for (const auto& faces : cell_faces)
            for (std::uint32_t f : faces) ++offsets_[f + 1];
        for (std::size_t f = 0; f < face_count; ++f) offsets_[f + 1] += offsets_[f];
        cells_.resize(offsets_.back());
        std::vector<std::size_t> fill(offsets_.begin(), offsets_.end() - 1);
        for (std::size_t c = 0; c < cell_faces.size(); ++c)
            for (std::uint32_t f : cell_faces[c]) cells_[fill[f]++] = static_cast<std::uint32_t>(c);
    }
    std::span<const std::uint32_t> of(std::uint32_t f) const noexcept {
        return {cells_.data() + offsets_[f], cells_.data() + offsets_[f + 1]};
    }

private:
    std::vector<std::size_t> offsets_;
    std::vector<std::uint32_t> cells_;
};

// Cell pairs, kept below the limit: duplicates are folded whenever the list
// doubles past it, so only distinct pairs are refused.
class CellPairs {
public:
    CellPairs(const FaceCells& cells, std::size_t limit) : cells_(cells), limit_(limit) {}

    // Joins every cell holding face a with every other cell holding face b.
    void join(std::uint32_t a, std::uint32_t b) {
        if (a == b) refuse_crowded(a);
        for (std::uint32_t ca : cells_.of(a))
            for (std::uint32_t cb : cells_.of(b)) {
                if (ca == cb) continue;
                pairs_.push_back(ca < cb ? std::uint64_t{ca} << 32 | cb : std::uint64_t{cb} << 32 | ca);
                if (pairs_.size() > 2 * limit_ + 1024) fold();
            }
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> take() {
        fold();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        out.reserve(pairs_.size());
        for (std::uint64_t p : pairs_) out.emplace_back(static_cast<std::uint32_t>(p >> 32), static_cast<std::uint32_t>(p));
        return out;
    }

private:
    // A face held by k distinct cells joins k(k - 1)/2 distinct pairs: too
    // many of them are refused at once, before they are listed.
    void refuse_crowded(std::uint32_t f) const {
        const std::span<const std::uint32_t> held = cells_.of(f);
        if (held.size() * (held.size() - 1) / 2 <= limit_) return;
        std::vector<std::uint32_t> distinct(held.begin(), held.end());
        std::sort(distinct.begin(), distinct.end());
        const std::size_t k = static_cast<std::size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
        if (k * (k - 1) / 2 > limit_) refuse();
    }
    [[noreturn]] void refuse() const {
        throw KernelError("A dual graph has at most " + std::to_string(limit_) + " edges");
    }

    void fold() {
        std::sort(pairs_.begin(), pairs_.end());
        pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
        if (pairs_.size() > limit_) refuse();
    }

    const FaceCells& cells_;
    std::size_t limit_;
    std::vector<std::uint64_t> pairs_;
};

// A face placed in the grid of its flat axis: its plane cell and the ranges of
// cells its box covers on the other two axes.
struct Placed {
    std::uint32_t face;
    std::int64_t plane;
    std::int64_t u0, u1, v0, v1;
};

// The faces of one flat axis, all with a finite plane coordinate.
class AxisGroup {
public:
    AxisGroup(const std::vector<FaceBox>& boxes, int axis, double tolerance)
        : boxes_(boxes), axis_(axis), u_(u_axis(axis)), v_(v_axis(axis)), tolerance_(tolerance) {}

    void add(std::uint32_t f) {
        const FaceBox& b = boxes_[f];
        (proper(b.lo[u_], b.hi[u_]) && proper(b.lo[v_], b.hi[v_]) ? gridded_ : odd_).push_back(f);
    }

    void find_pairs(CellPairs& out) {
        for (std::size_t i = 0; i < odd_.size(); ++i) {
            interrupt::poll();
            for (std::uint32_t g : gridded_) test(odd_[i], g, out);
            for (std::size_t j = i + 1; j < odd_.size(); ++j) test(odd_[i], odd_[j], out);
        }
        if (gridded_.empty()) return;
        lay_grid();
        // The faces are searched on the worker pool; the coincident pairs of
        // each piece come back in face order.
        using FacePairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        const FacePairs found = parallel::reduce_in_pieces(
            placed_.size(), 1024,
            [&](std::size_t begin, std::size_t end) {
                FacePairs piece;
                for (std::size_t a = begin; a < end; ++a) visit_neighbours(static_cast<std::uint32_t>(a), piece);
                return piece;
            },
            [](FacePairs left, FacePairs right) {
                left.insert(left.end(), right.begin(), right.end());
                return left;
            });
        for (const auto& [a, b] : found) out.join(a, b);
    }

private:
    void test(std::uint32_t a, std::uint32_t b, CellPairs& out) const {
        if (coincident(boxes_[a], boxes_[b], tolerance_)) out.join(a, b);
    }

    // Plane cells at least twice the tolerance deep, so faces whose planes are
    // within it lie in neighbouring plane cells; u and v cells about as wide as
    // a typical face, widened until the faces cover a bounded number of cells.
    void lay_grid() {
        double lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
        std::vector<double> extents;
        extents.reserve(gridded_.size());
        for (std::uint32_t f : gridded_) {
            const FaceBox& b = boxes_[f];
            const double plane = b.lo[axis_];
            lo[axis_] = std::min(lo[axis_], plane);
            hi[axis_] = std::max(hi[axis_], plane);
            for (int a : {u_, v_}) {
                lo[a] = std::min(lo[a], b.lo[a]);
                hi[a] = std::max(hi[a], b.hi[a]);
            }
            extents.push_back(std::max(b.hi[u_] - b.lo[u_], b.hi[v_] - b.lo[v_]));
        }
        constexpr double kSpan = static_cast<double>(kCells / 2);
        plane_ = {lo[axis_], std::max(2.0 * tolerance_, (hi[axis_] - lo[axis_]) / kSpan)};
        if (!(plane_.size > 0.0)) plane_.size = 1.0;
        std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
        double size = std::max({extents[extents.size() / 2], (hi[u_] - lo[u_]) / kSpan, (hi[v_] - lo[v_]) / kSpan});
        if (!(size > 0.0)) size = 1.0;
        u_grid_ = {lo[u_], size};
        v_grid_ = {lo[v_], size};
        const double budget = 8.0 * static_cast<double>(gridded_.size()) + 4096.0;
        while (std::isfinite(u_grid_.size) && covered_cells() > budget) {
            u_grid_.size *= 2.0;
            v_grid_.size *= 2.0;
        }

        placed_.clear();
        placed_.reserve(gridded_.size());
        for (std::uint32_t f : gridded_) {
            const FaceBox& b = boxes_[f];
            placed_.push_back({f, plane_.cell(b.lo[axis_]), u_grid_.cell(b.lo[u_]), u_grid_.cell(b.hi[u_]),
                               v_grid_.cell(b.lo[v_]), v_grid_.cell(b.hi[v_])});
        }
        // Buckets: grid cell -> the placed faces covering it.
        bucket_of_.clear();
        std::vector<std::uint32_t> counts;
        for_each_cover([&](std::uint64_t key, std::uint32_t) {
            std::uint32_t* b = bucket_of_.find(key);
            if (!b) {
                bucket_of_.insert_or_assign(key, static_cast<std::uint32_t>(counts.size()));
                counts.push_back(1);
            } else {
                ++counts[*b];
            }
        });
        starts_.assign(counts.size() + 1, 0);
        for (std::size_t k = 0; k < counts.size(); ++k) starts_[k + 1] = starts_[k] + counts[k];
        members_.resize(starts_.back());
        std::vector<std::size_t> fill(starts_.begin(), starts_.end() - 1);
        for_each_cover([&](std::uint64_t key, std::uint32_t p) { members_[fill[*bucket_of_.find(key)]++] = p; });
    }

    double covered_cells() const {
        double total = 0.0;
        for (std::uint32_t f : gridded_) {
            const FaceBox& b = boxes_[f];
            total += static_cast<double>(u_grid_.cell(b.hi[u_]) - u_grid_.cell(b.lo[u_]) + 1) *
                     static_cast<double>(v_grid_.cell(b.hi[v_]) - v_grid_.cell(b.lo[v_]) + 1);
        }
        return total;
    }

    static std::uint64_t key(std::int64_t plane, std::int64_t u, std::int64_t v) noexcept {
        return static_cast<std::uint64_t>(plane) << 42 | static_cast<std::uint64_t>(u) << 21 |
               static_cast<std::uint64_t>(v);
    }

    template <class F>
    void for_each_cover(F&& f) const {
        for (std::uint32_t p = 0; p < placed_.size(); ++p) {
            const Placed& q = placed_[p];
            for (std::int64_t u = q.u0; u <= q.u1; ++u)
                for (std::int64_t v = q.v0; v <= q.v1; ++v) f(key(q.plane, u, v), p);
        }
    }

    // Every later placed face sharing a grid cell with face a in its own or a
    // neighbouring plane cell, each pair tested once: in the first cell the two
    // have in common.
    void visit_neighbours(std::uint32_t a, std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) const {
        const Placed& pa = placed_[a];
        for (std::int64_t plane = pa.plane - 1; plane <= pa.plane + 1; ++plane) {
            if (plane < 0 || plane >= kCells) continue;
            for (std::int64_t u = pa.u0; u <= pa.u1; ++u)
                for (std::int64_t v = pa.v0; v <= pa.v1; ++v) {
                    const std::uint32_t* bucket = bucket_of_.find(key(plane, u, v));
                    if (!bucket) continue;
                    for (std::size_t k = starts_[*bucket]; k < starts_[*bucket + 1]; ++k) {
                        const std::uint32_t b = members_[k];
                        if (b <= a) continue;
                        const Placed& pb = placed_[b];
                        if (u != std::max(pa.u0, pb.u0) || v != std::max(pa.v0, pb.v0)) continue;
                        if (coincident(boxes_[pa.face], boxes_[pb.face], tolerance_)) out.emplace_back(pa.face, pb.face);
                    }
                }
        }
    }

    const std::vector<FaceBox>& boxes_;
    int axis_, u_, v_;
    double tolerance_;
    std::vector<std::uint32_t> gridded_, odd_;
    GridAxis plane_, u_grid_, v_grid_;
    std::vector<Placed> placed_;
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> bucket_of_;
    std::vector<std::size_t> starts_;
    std::vector<std::uint32_t> members_;
};

}  // namespace

FaceBox face_box(const std::vector<Point3>& points) noexcept {
    constexpr double kMax = std::numeric_limits<double>::max();
    FaceBox b{{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}};
    for (const Point3& p : points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (std::isnan(c[a])) continue;
            b.lo[a] = std::min(b.lo[a], c[a]);
            b.hi[a] = std::max(b.hi[a], c[a]);
        }
    }
    return b;
}

int flat_axis(const FaceBox& b) noexcept {
    if (b.hi[0] - b.lo[0] < kFlatExtent) return 0;
    if (b.hi[1] - b.lo[1] < kFlatExtent) return 1;
    return 2;
}

bool coincident(const FaceBox& a, const FaceBox& b, double tolerance) noexcept {
    const int axis = flat_axis(a);
    if (axis != flat_axis(b) || !(std::abs(a.lo[axis] - b.lo[axis]) <= tolerance)) return false;
    const int u = u_axis(axis), v = v_axis(axis);
    return a.hi[u] > b.lo[u] + tolerance && b.hi[u] > a.lo[u] + tolerance && a.hi[v] > b.lo[v] + tolerance &&
           b.hi[v] > a.lo[v] + tolerance;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> coincident_cells(
    const std::vector<FaceBox>& boxes, const std::vector<std::vector<std::uint32_t>>& cell_faces, double tolerance,
    std::size_t limit) {
    // A NaN, negative or infinite tolerance lets no pair pass: no plane
    // difference is at most a negative or NaN one, and no maximum exceeds a
    // minimum plus infinity.
    if (!(tolerance >= 0.0) || std::isinf(tolerance)) return {};
    const FaceCells cells(boxes.size(), cell_faces);
    CellPairs out(cells, limit);
    // A face that several cells hold joins them when it passes with itself.
    for (std::uint32_t f = 0; f < boxes.size(); ++f)
        if (cells.of(f).size() > 1 && coincident(boxes[f], boxes[f], tolerance)) out.join(f, f);
    // Distinct faces only meet faces of their own flat axis; a face whose plane
    // coordinate is infinite meets none.
    for (int axis = 0; axis < 3; ++axis) {
        AxisGroup group(boxes, axis, tolerance);
        for (std::uint32_t f = 0; f < boxes.size(); ++f)
            if (!cells.of(f).empty() && flat_axis(boxes[f]) == axis && std::isfinite(boxes[f].lo[axis])) group.add(f);
        group.find_pairs(out);
    }
    return out.take();
}

}  // namespace vf::graph

#include "boolean/bsp_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <numeric>
#include <optional>
#include <tuple>

#include "boolean/polygon_piece.h"
#include "topology/face.h"
#include "topology/vertex.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf {
namespace {

using namespace Bsp;

// Lays out nodes of a partition tree from lists of pieces. Fragments made
// by cuts are counted across all builders of one tree, against the limit.
class TreeBuilder {
public:
    // A list entry carries its piece's sphere, so the scans read the list alone.
    struct Entry {
        Ball ball;
        std::uint32_t piece;
    };
    struct Work {
        std::int32_t node;
        std::vector<Entry> list;
        int divisions;                 // dividing planes above this node
        std::vector<std::uint32_t> asks;  // the questions that reach it: boxes, then points
    };

    // A piece: its polygon, read in its place (the caller's list, or the
    // fragments cut here), its box, and the position of the whole polygon it
    // is a part of in the caller's list.
    struct Slot {
        const ClipPolygon* polygon;
        BoundingBox box;
        std::uint32_t whole;
    };

    // Without questions every node is built. A builder of a subtree reads
    // the pieces of the first levels in their place (`base`, numbered first)
    // and keeps only the fragments it cuts.
    // `wholes` is the list the tree is built over; `off` how far a corner
    // may stand off its face's plane (corner_allowance).
    TreeBuilder(std::atomic<std::size_t>& made, const Questions* questions, const std::vector<ClipPolygon>& wholes,
                double off, const std::vector<Slot>* base = nullptr)
        : made_(made), questions_(questions), wholes_(wholes), off_(off), base_(base),
          base_count_(base ? base->size() : 0) {}

    std::vector<Slot> pool;
    std::vector<BspNode> nodes;

    const Slot& piece(std::uint32_t i) const { return i < base_count_ ? (*base_)[i] : pool[i - base_count_]; }

    // A fragment, kept at a fixed place while the tree is built.
    Entry add(ClipPolygon p, std::uint32_t whole) {
        if (made_.fetch_add(1, std::memory_order_relaxed) >= kMaxTreePolygons)
            throw KernelError("Boolean operation: the partition tree grew past its limit of fragments");
        const ClipPolygon& kept = fragments_.emplace_back(std::move(p));
        const Shape shape = shape_of(kept.points);
        pool.push_back({&kept, shape.box, whole});
        return Entry{{shape.centre, shape.slack}, static_cast<std::uint32_t>(base_count_ + pool.size() - 1)};
    }

    // Builds the nodes of the work on the stack. With a frontier, only
    // dividing planes are laid, down to `divide_only` of them: every other
    // list is left there, its node still empty.
    void run(std::vector<Work> stack, int divide_only, std::vector<Work>* frontier) {
        while (!stack.empty()) {
            interrupt::poll();
            Work work = std::move(stack.back());
            stack.pop_back();
            if (questions_ && work.asks.empty()) {
                leave_unbuilt(work);
                continue;
            }
            if (frontier) {
                if (work.divisions < divide_only && divide(work, stack)) continue;
                frontier->push_back(std::move(work));
                continue;
            }
            if (divide(work, stack)) continue;
            face_node(std::move(work), stack);
        }
    }

private:
    std::vector<Entry> take_spare() {
        if (spare_.empty()) return {};
        std::vector<Entry> v = std::move(spare_.back());
        spare_.pop_back();
        return v;
    }
    void recycle(std::vector<Entry>& list) {
        if (list.capacity() == 0) return;
        list.clear();
        spare_.push_back(std::move(list));
    }

    // An entry off the plane goes to its side; one across it is cut in two.
    void distribute(const Entry& e, PlaneSide side, Point3 pp, Point3 n, std::vector<Entry>& front,
                    std::vector<Entry>& back) {
        if (side == PlaneSide::Front) return front.push_back(e);
        if (side == PlaneSide::Back) return back.push_back(e);
        auto [f, b] = split_points(piece(e.piece).polygon->points, pp, n);
        const ClipPolygon like = with_points(*piece(e.piece).polygon, {});
        const std::uint32_t whole = piece(e.piece).whole;
        if (!f.empty() && !Boolean::is_flat(f)) front.push_back(add(with_points(like, std::move(f)), whole));
        if (!b.empty() && !Boolean::is_flat(b)) back.push_back(add(with_points(like, std::move(b)), whole));
    }

    // Where a dividing plane goes, judged on a sample of the list: on each
    // axis, the ends of the boxes of the sampled pieces near the median
    // centre are the candidate positions, and the one through the fewest
    // sampled pieces wins (every piece cut goes on as two), provided it
    // leaves at least a quarter of the sampled centres on each side; ties go
    // to the better balance, then the lower axis. Faces lying in rings (a
    // sphere's bands) are thus divided between their rings, where nothing is
    // cut. Without such a position, the median centre on the widest axis.
    std::optional<std::pair<int, double>> dividing_cut(const std::vector<Entry>& list, const BoundingBox& span) {
        const std::size_t m = list.size();
        const std::size_t samples = std::min<std::size_t>(m, 32);
        sample_.clear();
        for (std::size_t i = 0; i < samples; ++i) sample_.push_back(list[i * m / samples]);
        struct Best {
            int axis = -1;
            double at = 0.0;
            std::size_t through = 0, off_centre = 0;
        } best;
        for (int k = 0; k < 3; ++k) {
            if (!(span[k + 3] - span[k] > 0.0)) continue;
            along_.clear();
            for (const Entry& e : sample_) along_.push_back(coordinate(e.ball.centre, k));
            std::sort(along_.begin(), along_.end());
            const double low = along_[samples / 4], high = along_[samples - 1 - samples / 4];
            positions_.clear();
            for (const Entry& e : sample_) {
                const double c = coordinate(e.ball.centre, k);
                if (c < low || c > high) continue;
                positions_.push_back(piece(e.piece).box[k]);
                positions_.push_back(piece(e.piece).box[k + 3]);
            }
            std::sort(positions_.begin(), positions_.end());
            positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
            // Sampled pieces through each position, from the positions strictly
            // inside each box (clear of the band at both ends).
            through_.assign(positions_.size() + 1, 0);
            for (const Entry& e : sample_) {
                const BoundingBox& b = piece(e.piece).box;
                const auto lo = std::upper_bound(positions_.begin(), positions_.end(), b[k] + kBand) - positions_.begin();
                const auto hi = std::lower_bound(positions_.begin(), positions_.end(), b[k + 3] - kBand) - positions_.begin();
                if (lo < hi) ++through_[std::size_t(lo)], --through_[std::size_t(hi)];
            }
            std::ptrdiff_t through = 0;
            for (std::size_t j = 0; j < positions_.size(); ++j) {
                through += through_[j];
                const double at = positions_[j];
                const auto under = static_cast<std::size_t>(std::lower_bound(along_.begin(), along_.end(), at) - along_.begin());
                if (under < samples / 4 || samples - under < samples / 4) continue;
                const std::size_t off = under > samples / 2 ? under - samples / 2 : samples / 2 - under;
                const auto count = static_cast<std::size_t>(through);
                if (best.axis < 0 || count < best.through || (count == best.through && off < best.off_centre))
                    best = {k, at, count, off};
            }
        }
        if (best.axis >= 0) return std::pair{best.axis, best.at};
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (span[k + 3] - span[k] > span[axis + 3] - span[axis]) axis = k;
        along_.clear();
        for (const Entry& e : list) along_.push_back(coordinate(e.ball.centre, axis));
        std::nth_element(along_.begin(), along_.begin() + std::ptrdiff_t(m / 2), along_.end());
        const double cut = along_[m / 2];
        if (!std::isfinite(cut)) return std::nullopt;
        return std::pair{axis, cut};
    }

    // A long list is first cut in two by a dividing plane (no face of its
    // own), so that a convex cell does not become one chain as long as its
    // face count. Both halves
    // keep faces, whose planes then place every point of their half.
    bool divide(Work& work, std::vector<Work>& stack) {
        std::vector<Entry>& list = work.list;
        const std::int32_t at = work.node;
        const int divisions = work.divisions;
        if (list.size() <= kDirectListSize || divisions >= kMaxDivisions) return false;
        BoundingBox span = kNoBox;
        for (const Entry& e : list) grow(span, {e.ball.centre.x, e.ball.centre.y, e.ball.centre.z,
                                                e.ball.centre.x, e.ball.centre.y, e.ball.centre.z});
        const std::optional<std::pair<int, double>> chosen = dividing_cut(list, span);
        if (!chosen) return false;
        const auto [axis, cut] = *chosen;
        if (!std::isfinite(cut)) return false;
        Point3 pp{}, n{};
        (axis == 0 ? pp.x : axis == 1 ? pp.y : pp.z) = cut;
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = 1.0;
        std::vector<Entry> front = take_spare(), back = take_spare();
        for (const Entry& e : list) {
            const std::optional<PlaneSide> quick = classify_ball(e.ball.centre, e.ball.slack, pp, n);
            const PlaneSide side = quick ? *quick : classify(piece(e.piece).polygon->points, pp, n);
            if (side == PlaneSide::Coplanar) {  // on the dividing plane: a boundary of both halves
                front.push_back(e);
                back.push_back(e);
            } else {
                distribute(e, side, pp, n, front, back);
            }
        }
        // A half without faces could not place its points; a half as long as
        // the whole makes no progress.
        if (front.empty() || back.empty() || front.size() >= list.size() || back.size() >= list.size()) {
            for (std::vector<Entry>* l : {&front, &back}) {
                l->clear();
                spare_.push_back(std::move(*l));
            }
            return false;
        }
        BspNode& node = nodes[static_cast<std::size_t>(at)];
        node.plane_point = pp;
        node.plane_normal = n;
        node.extent = kNoBox;
        auto [front_asks, back_asks] = route(work.asks, pp, n);
        for (auto [half, child, asks] : {std::tuple{&front, &BspNode::front, &front_asks},
                                         std::tuple{&back, &BspNode::back, &back_asks}}) {
            const auto index = static_cast<std::int32_t>(nodes.size());
            nodes[static_cast<std::size_t>(at)].*child = index;
            nodes.emplace_back();
            stack.push_back({index, std::move(*half), divisions + 1, std::move(*asks)});
        }
        list.clear();
        spare_.push_back(std::move(list));
        return true;
    }

    // The questions reaching each side of a plane: a box reaches the sides
    // it comes within kAskSlack of, a point likewise. The slack is ten
    // times the plane band, so that whatever the clipping of a polygon
    // within the box (cut points a band's width off its edges included) or
    // the walk of a point can reach is built.
    std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> route(const std::vector<std::uint32_t>& asks,
                                                                             Point3 pp, Point3 n) const {
        std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> out;
        if (!questions_) return out;
        constexpr double kAskSlack = 10 * kBand;
        const std::size_t boxes = questions_->boxes.size();
        for (std::uint32_t a : asks) {
            double lo, hi;
            if (a < boxes) {
                const BoundingBox& b = questions_->boxes[a];
                const Point3 centre{(b[0] + b[3]) * 0.5, (b[1] + b[4]) * 0.5, (b[2] + b[5]) * 0.5};
                const double reach = std::fabs(n.x) * (b[3] - b[0]) * 0.5 + std::fabs(n.y) * (b[4] - b[1]) * 0.5 +
                                     std::fabs(n.z) * (b[5] - b[2]) * 0.5;
                const double d = distance(centre, pp, n);
                lo = d - reach, hi = d + reach;
            } else {
                lo = hi = distance(questions_->points[a - boxes], pp, n);
            }
            if (hi > -kAskSlack) out.first.push_back(a);
            if (lo < kAskSlack) out.second.push_back(a);
        }
        return out;
    }

    // A node no question reaches keeps only the extent of its polygons.
    void leave_unbuilt(Work& work) {
        BoundingBox extent = kNoBox;
        for (const Entry& e : work.list) grow(extent, piece(e.piece).box);
        nodes[static_cast<std::size_t>(work.node)].extent = extent;
        recycle(work.list);
    }

    // The sides of the list's entries relative to the first one's plane: by
    // their spheres alone where those lie clear of it (it is the quadratic
    // part for convex cells), by their corners for the few others, a polygon
    // lying in that plane by in_one_plane included. Whether any lies in it.
    bool scan_sides(const std::vector<Entry>& list) {
        const ClipPolygon& splitter = wholes_[piece(list[0].piece).whole];
        const Point3 pp = splitter.plane_point, n = splitter.plane_normal;
        const std::size_t count = list.size();
        sides_.resize(count);
        undecided_.clear();
        const double node_slack = 1e-13 * norm1(pp);
        for (std::size_t k = 1; k < count; ++k) {
            const Ball& ball = list[k].ball;
            const double dc = distance(ball.centre, pp, n);
            const double slack = ball.slack + node_slack;
            const std::uint8_t side = dc > slack ? kFront : dc < -slack ? kBack : kUndecided;
            sides_[k] = side;
            if (side == kUndecided) undecided_.push_back(static_cast<std::uint32_t>(k));
        }
        bool any = false;
        for (const std::uint32_t k : undecided_) {
            const ClipPolygon& p = *piece(list[k].piece).polygon;
            PlaneSide side = classify(p.points, pp, n);
            if (side != PlaneSide::Coplanar && Boolean::in_one_plane(splitter, p, off_)) side = PlaneSide::Coplanar;
            sides_[k] = static_cast<std::uint8_t>(side);
            any = any || side == PlaneSide::Coplanar;
        }
        return any;
    }

    // A thin polygon's plane leans by the rounding of its corners over its
    // width: where the list holds a wider polygon in the first one's plane,
    // that one goes first, and the node takes its plane.
    void widest_first(std::vector<Entry>& list) {
        if (!scan_sides(list)) return;
        std::size_t widest = 0;
        double width = -1.0;
        for (const std::uint32_t k : undecided_) {
            if (sides_[k] != static_cast<std::uint8_t>(PlaneSide::Coplanar)) continue;
            if (width < 0.0) width = Boolean::width_of(wholes_[piece(list[0].piece).whole].points);
            const double w = Boolean::width_of(wholes_[piece(list[k].piece).whole].points);
            if (w > width) width = w, widest = k;
        }
        if (widest == 0) return;
        std::swap(list[0], list[widest]);
        scan_sides(list);
    }

    // A node whose splitter is the first polygon of its list, or the widest
    // one in its plane.
    void face_node(Work work, std::vector<Work>& stack) {
        widest_first(work.list);
        const ClipPolygon& splitter = wholes_[piece(work.list[0].piece).whole];
        const Point3 pp = splitter.plane_point;
        const Point3 n = splitter.plane_normal;
        std::vector<std::uint32_t> coplanar{piece(work.list[0].piece).whole};
        BoundingBox extent = piece(work.list[0].piece).box;
        // Lists are recycled: a convex cell makes one list per face, each
        // nearly as long as the last.
        std::vector<Entry> front = take_spare(), back = take_spare();
        const std::size_t count = work.list.size();
        for (std::size_t k = 1; k < count; ++k) {
            const Entry& entry = work.list[k];
            const std::uint32_t i = entry.piece;
            const auto side = static_cast<PlaneSide>(sides_[k]);
            if (side == PlaneSide::Coplanar) {
                coplanar.push_back(piece(i).whole);
                grow(extent, piece(i).box);
            } else {
                distribute(entry, side, pp, n, front, back);
            }
        }
        BspNode& node = nodes[static_cast<std::size_t>(work.node)];
        node.coplanar_polygons = std::move(coplanar);
        node.plane_point = pp;
        node.plane_normal = n;
        node.extent = extent;
        auto [front_asks, back_asks] = route(work.asks, pp, n);
        for (auto [list, child, asks] : {std::tuple{&front, &BspNode::front, &front_asks},
                                         std::tuple{&back, &BspNode::back, &back_asks}}) {
            if (list->empty()) continue;
            const auto index = static_cast<std::int32_t>(nodes.size());
            nodes[static_cast<std::size_t>(work.node)].*child = index;
            nodes.emplace_back();
            stack.push_back({index, std::move(*list), work.divisions, std::move(*asks)});
        }
        for (std::vector<Entry>* list : {&work.list, &front, &back}) recycle(*list);
    }

    static double coordinate(Point3 p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

    // A side by the spheres, or (once the corners are read) a PlaneSide.
    static constexpr auto kFront = static_cast<std::uint8_t>(PlaneSide::Front);
    static constexpr auto kBack = static_cast<std::uint8_t>(PlaneSide::Back);
    static constexpr std::uint8_t kUndecided = 4;
    std::atomic<std::size_t>& made_;
    const Questions* questions_;
    const std::vector<ClipPolygon>& wholes_;
    double off_;
    const std::vector<Slot>* base_;
    std::size_t base_count_;
    std::deque<ClipPolygon> fragments_;
    std::vector<std::vector<Entry>> spare_;
    std::vector<std::uint8_t> sides_;
    std::vector<std::uint32_t> undecided_;  // entries the spheres left to the corners
    std::vector<double> along_, positions_;
    std::vector<std::ptrdiff_t> through_;
    std::vector<Entry> sample_;
};

// Dividing planes laid before the subtrees are built side by side: up to
// 2^4 subtrees, a few per worker for balance.
constexpr int kParallelDivisions = 4;

}  // namespace

PlaneSide BspNode::classify_face_to_plane(const TopologyStore& s, FaceHandle f, Point3 plane_point,
                                          Point3 plane_normal) {
    return Bsp::classify(Vertex::points(s, Face::vertices(s, f)), plane_point, plane_normal);
}

namespace Bsp {

namespace {

// The nodes of the tree, and without questions its index of the polygons'
// boxes, made beside the first levels.
void build_nodes(BspTree& tree, const std::vector<ClipPolygon>& polygons, const Questions* questions) {
    if (polygons.size() > kMaxTreePolygons) throw KernelError("Boolean operation: too many faces for a partition tree");
    std::atomic<std::size_t> made{0};
    const double off = Boolean::corner_allowance(tree.grain);
    TreeBuilder top(made, questions, polygons, off);
    // The pieces of the polygons, made on the pool; the first levels cut
    // few of them.
    made.store(polygons.size(), std::memory_order_relaxed);
    top.pool.reserve(polygons.size() + polygons.size() / 8);
    top.pool.resize(polygons.size());
    std::vector<TreeBuilder::Entry> all(polygons.size());
    std::vector<std::uint8_t> flat(polygons.size());
    constexpr std::size_t kPolygonsPerTask = 1024;
    parallel::for_each_in_pieces(polygons.size(), kPolygonsPerTask, [&](std::size_t i) {
        const Shape shape = shape_of(polygons[i].points);
        top.pool[i] = {&polygons[i], shape.box, static_cast<std::uint32_t>(i)};
        all[i] = {{shape.centre, shape.slack}, static_cast<std::uint32_t>(i)};
        flat[i] = Boolean::is_flat(polygons[i].points);
    });
    std::erase_if(all, [&](const TreeBuilder::Entry& e) { return flat[e.piece]; });
    if (all.empty()) return;  // nothing with an area: an empty cell
    std::vector<std::uint32_t> asks;
    if (questions) {
        asks.resize(questions->boxes.size() + questions->points.size());
        std::iota(asks.begin(), asks.end(), 0u);
    }
    // The first dividing planes are laid beside the index of the faces'
    // boxes; the subtrees below them hold disjoint lists and are built side
    // by side on the pool.
    top.nodes.emplace_back();
    std::vector<TreeBuilder::Work> frontier;
    auto first_levels = [&] {
        top.run({{0, std::move(all), 0, std::move(asks)}}, parallel::pool_available() ? kParallelDivisions : 0, &frontier);
    };
    if (questions) {
        first_levels();
    } else {
        std::vector<BoundingBox> boxes;
        boxes.reserve(top.pool.size());
        for (const TreeBuilder::Slot& p : top.pool) boxes.push_back(p.box);
        parallel::both([&] { tree.faces = FaceBoxIndex(std::move(boxes)); }, first_levels);
    }
    std::vector<std::vector<BspNode>> subtrees = parallel::map(frontier, [&](const TreeBuilder::Work& work) {
        TreeBuilder sub(made, questions, polygons, off, &top.pool);
        sub.nodes.emplace_back();
        sub.run({{0, work.list, work.divisions, work.asks}}, 0, nullptr);
        return std::move(sub.nodes);
    });
    tree.nodes = std::move(top.nodes);
    std::size_t total = tree.nodes.size();
    for (const std::vector<BspNode>& sub : subtrees) total += sub.size() - 1;
    tree.nodes.reserve(total);
    // Each subtree's root takes its place; the rest follow the nodes so far,
    // so children still come after their parents.
    for (std::size_t k = 0; k < frontier.size(); ++k) {
        std::vector<BspNode>& sub = subtrees[k];
        const auto base = static_cast<std::int32_t>(tree.nodes.size()) - 1;
        for (BspNode& node : sub)
            for (std::int32_t* child : {&node.front, &node.back})
                if (*child > 0) *child += base;
        tree.nodes[static_cast<std::size_t>(frontier[k].node)] = std::move(sub[0]);
        tree.nodes.insert(tree.nodes.end(), std::make_move_iterator(sub.begin() + 1), std::make_move_iterator(sub.end()));
    }
    // Children come after their parents, so one backward pass gathers the boxes.
    for (std::size_t i = tree.nodes.size(); i-- > 0;)
        for (std::int32_t child : {tree.nodes[i].front, tree.nodes[i].back})
            if (child >= 0) grow(tree.nodes[i].extent, tree.nodes[static_cast<std::size_t>(child)].extent);
    tree.planes.reserve(tree.nodes.size());
    for (const BspNode& node : tree.nodes) tree.planes.push_back({node.plane_point, node.plane_normal, node.front, node.back});
}

}  // namespace

BspTree build(const std::vector<ClipPolygon>& polygons, double grain) {
    BspTree tree;
    tree.polygons = &polygons;
    tree.grain = grain;
    if (!polygons.empty()) build_nodes(tree, polygons, nullptr);
    return tree;
}

BspTree build(const std::vector<ClipPolygon>& polygons, const Questions& questions, double grain) {
    BspTree tree;
    tree.polygons = &polygons;
    tree.grain = grain;
    if (!polygons.empty()) build_nodes(tree, polygons, &questions);
    return tree;
}

std::vector<BoundingBox> boxes_of(const std::vector<ClipPolygon>& polygons) {
    std::vector<BoundingBox> boxes(polygons.size());
    constexpr std::size_t kPolygonsPerTask = 1024;
    parallel::for_each_in_pieces(polygons.size(), kPolygonsPerTask,
                                 [&](std::size_t i) { boxes[i] = box_of(polygons[i].points); });
    return boxes;
}

}  // namespace Bsp
}  // namespace vf

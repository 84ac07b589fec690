#include "boolean/bsp.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "mesh/polygon_triangulation.h"
#include "topology/face.h"
#include "utilities/ring_geometry.h"
#include "topology/vertex.h"
#include "utilities/parallel.h"

namespace vf {
namespace {

constexpr double kBand = 1e-10;

double norm1(Point3 p) noexcept { return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// A polygon with a bounding sphere, so that most plane tests cost one distance.
struct Piece {
    ClipPolygon polygon;
    Point3 centre;
    double slack = 0.0;  // radius, band and rounding allowance
    BoundingBox box{};
};

// The sphere of a piece alone, for the long scans of the tree building.
struct Ball {
    Point3 centre;
    double slack;
};

void grow(BoundingBox& b, const BoundingBox& by) {
    for (int k = 0; k < 3; ++k) {
        b[k] = std::min(b[k], by[k]);
        b[k + 3] = std::max(b[k + 3], by[k + 3]);
    }
}

constexpr BoundingBox kNoBox{HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

// Boxes that meet or come within the weld distance of each other.
bool boxes_meet(const BoundingBox& a, const BoundingBox& b) {
    constexpr double kSlack = 1e-9;
    for (int k = 0; k < 3; ++k)
        if (a[k] > b[k + 3] + kSlack || b[k] > a[k + 3] + kSlack) return false;
    return true;
}

BoundingBox box_of(const std::vector<Point3>& pts) {
    BoundingBox b = kNoBox;
    for (const Point3& q : pts) grow(b, {q.x, q.y, q.z, q.x, q.y, q.z});
    return b;
}

Piece make_piece(ClipPolygon polygon) {
    Piece p{std::move(polygon), {}, 0.0, kNoBox};
    const auto& pts = p.polygon.points;
    if (pts.empty()) return p;
    p.box = box_of(pts);
    const BoundingBox& b = p.box;
    p.centre = {(b[0] + b[3]) * 0.5, (b[1] + b[4]) * 0.5, (b[2] + b[5]) * 0.5};
    double radius = 0.0;
    for (const Point3& q : pts) radius = std::max(radius, vec::distance(q, p.centre));
    p.slack = radius + kBand + 1e-13 * (norm1(p.centre) + radius);
    return p;
}

// Whole-polygon answer from the sphere when it lies clear of the band; the
// slack covers the rounding of the per-corner distances, so the answer is the
// one the corners would give. Nothing when the corners must be looked at.
inline std::optional<PlaneSide> classify_ball(Point3 centre, double slack, Point3 plane_point, Point3 plane_normal) {
    const double dc = Bsp::distance(centre, plane_point, plane_normal);
    slack += 1e-13 * norm1(plane_point);
    if (dc > slack) return PlaneSide::Front;
    if (dc < -slack) return PlaneSide::Back;
    return std::nullopt;
}

PlaneSide classify_piece(const Piece& p, Point3 plane_point, Point3 plane_normal) {
    if (auto side = classify_ball(p.centre, p.slack, plane_point, plane_normal)) return *side;
    return BspNode::classify(p.polygon.points, plane_point, plane_normal);
}

// The crossing of edge a->b with the plane, checked against the edge's own
// parameter along its first usable axis.
std::optional<Point3> crossing(Point3 a, Point3 b, Point3 plane_point, Point3 n) {
    const Point3 dir = vec::sub(b, a);
    const double den = vec::dot(dir, n);
    if (std::fabs(den) < kBand) return std::nullopt;
    const double t = vec::dot(vec::sub(plane_point, a), n) / den;
    const Point3 i = vec::add(a, vec::scale(dir, t));
    double u;
    if (std::fabs(dir.x) > kBand) u = (i.x - a.x) / dir.x;
    else if (std::fabs(dir.y) > kBand) u = (i.y - a.y) / dir.y;
    else u = (i.z - a.z) / dir.z;
    if (!(u >= -kBand && u <= 1.0000000001)) return std::nullopt;
    return i;
}

ClipPolygon with_points(const ClipPolygon& like, std::vector<Point3> points) {
    return ClipPolygon{std::move(points), like.plane_point, like.plane_normal, like.source};
}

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
        int divisions;  // dividing planes above this node
    };

    explicit TreeBuilder(std::atomic<std::size_t>& made) : made_(made) {}

    std::vector<Piece> pool;
    std::vector<BspNode> nodes;

    Entry add(ClipPolygon p) {
        if (made_.fetch_add(1, std::memory_order_relaxed) >= kMaxTreePolygons)
            throw KernelError("Boolean operation: the partition tree grew past its limit of fragments");
        pool.push_back(make_piece(std::move(p)));
        return Entry{{pool.back().centre, pool.back().slack}, static_cast<std::uint32_t>(pool.size() - 1)};
    }

    // Builds the nodes of the work on the stack. With a frontier, only
    // dividing planes are laid, down to `divide_only` of them: every other
    // list is left there, its node still empty.
    void run(std::vector<Work> stack, int divide_only, std::vector<Work>* frontier) {
        while (!stack.empty()) {
            Work work = std::move(stack.back());
            stack.pop_back();
            if (frontier) {
                if (work.divisions < divide_only && divide(work.node, work.list, work.divisions, stack)) continue;
                frontier->push_back(std::move(work));
                continue;
            }
            if (divide(work.node, work.list, work.divisions, stack)) continue;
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
        auto [f, b] = Bsp::split_points(pool[e.piece].polygon.points, pp, n);
        const ClipPolygon like = with_points(pool[e.piece].polygon, {});
        if (!f.empty()) front.push_back(add(with_points(like, std::move(f))));
        if (!b.empty()) back.push_back(add(with_points(like, std::move(b))));
    }

    // A long list is first cut in two by a dividing plane (no face of its
    // own) through the median centre along the widest axis, so that a convex
    // cell does not become one chain as long as its face count. Both halves
    // keep faces, whose planes then place every point of their half.
    bool divide(std::int32_t at, std::vector<Entry>& list, int divisions, std::vector<Work>& stack) {
        if (list.size() <= kDirectListSize || divisions >= kMaxDivisions) return false;
        BoundingBox span = kNoBox;
        for (const Entry& e : list) grow(span, {e.ball.centre.x, e.ball.centre.y, e.ball.centre.z,
                                                e.ball.centre.x, e.ball.centre.y, e.ball.centre.z});
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (span[k + 3] - span[k] > span[axis + 3] - span[axis]) axis = k;
        std::vector<double> along;
        along.reserve(list.size());
        for (const Entry& e : list) along.push_back(axis == 0 ? e.ball.centre.x : axis == 1 ? e.ball.centre.y : e.ball.centre.z);
        std::nth_element(along.begin(), along.begin() + along.size() / 2, along.end());
        const double cut = along[along.size() / 2];
        if (!std::isfinite(cut)) return false;
        Point3 pp{}, n{};
        (axis == 0 ? pp.x : axis == 1 ? pp.y : pp.z) = cut;
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = 1.0;
        std::vector<Entry> front = take_spare(), back = take_spare();
        for (const Entry& e : list) {
            const std::optional<PlaneSide> quick = classify_ball(e.ball.centre, e.ball.slack, pp, n);
            const PlaneSide side = quick ? *quick : BspNode::classify(pool[e.piece].polygon.points, pp, n);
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
        for (auto [half, child] : {std::pair{&front, &BspNode::front}, std::pair{&back, &BspNode::back}}) {
            const auto index = static_cast<std::int32_t>(nodes.size());
            nodes[static_cast<std::size_t>(at)].*child = index;
            nodes.emplace_back();
            stack.push_back({index, std::move(*half), divisions + 1});
        }
        list.clear();
        spare_.push_back(std::move(list));
        return true;
    }

    // A node whose splitter is the first polygon of its list.
    void face_node(Work work, std::vector<Work>& stack) {
        const ClipPolygon& splitter = pool[work.list[0].piece].polygon;
        const Point3 pp = splitter.plane_point;
        const Point3 n = splitter.plane_normal;
        std::vector<std::uint32_t> coplanar{splitter.source};
        BoundingBox extent = pool[work.list[0].piece].box;
        // Lists are recycled: a convex cell makes one list per face, each
        // nearly as long as the last.
        std::vector<Entry> front = take_spare(), back = take_spare();
        // The sphere scan first, in a loop of its own (it is the quadratic part
        // for convex cells); corners are read only for the undecided.
        const std::size_t count = work.list.size();
        sides_.resize(count);
        const double node_slack = 1e-13 * norm1(pp);
        for (std::size_t k = 1; k < count; ++k) {
            const Ball& ball = work.list[k].ball;
            const double dc = Bsp::distance(ball.centre, pp, n);
            const double slack = ball.slack + node_slack;
            sides_[k] = dc > slack ? kFront : dc < -slack ? kBack : kUndecided;
        }
        for (std::size_t k = 1; k < count; ++k) {
            const Entry& entry = work.list[k];
            const std::uint32_t i = entry.piece;
            const PlaneSide side = sides_[k] == kFront  ? PlaneSide::Front
                                   : sides_[k] == kBack ? PlaneSide::Back
                                                        : BspNode::classify(pool[i].polygon.points, pp, n);
            if (side == PlaneSide::Coplanar) {
                coplanar.push_back(pool[i].polygon.source);
                grow(extent, pool[i].box);
            } else {
                distribute(entry, side, pp, n, front, back);
            }
        }
        BspNode& node = nodes[static_cast<std::size_t>(work.node)];
        node.coplanar_faces = std::move(coplanar);
        node.plane_point = pp;
        node.plane_normal = n;
        node.extent = extent;
        for (auto [list, child] : {std::pair{&front, &BspNode::front}, std::pair{&back, &BspNode::back}}) {
            if (list->empty()) continue;
            const auto index = static_cast<std::int32_t>(nodes.size());
            nodes[static_cast<std::size_t>(work.node)].*child = index;
            nodes.emplace_back();
            stack.push_back({index, std::move(*list), work.divisions});
        }
        for (std::vector<Entry>* list : {&work.list, &front, &back}) recycle(*list);
    }

    enum : std::uint8_t { kFront, kBack, kUndecided };
    std::atomic<std::size_t>& made_;
    std::vector<std::vector<Entry>> spare_;
    std::vector<std::uint8_t> sides_;
};

// Dividing planes laid before the subtrees are built side by side: up to
// 2^4 subtrees, a few per worker for balance.
constexpr int kParallelDivisions = 4;

}  // namespace

PlaneSide BspNode::classify(const std::vector<Point3>& points, Point3 plane_point, Point3 plane_normal) {
    bool front = false, back = false;
    for (const Point3& p : points) {
        const double d = Bsp::distance(p, plane_point, plane_normal);
        front = front || d > kBand;
        back = back || d < -kBand;
    }
    if (front && back) return PlaneSide::Spanning;
    if (front) return PlaneSide::Front;
    if (back) return PlaneSide::Back;
    return PlaneSide::Coplanar;
}

PlaneSide BspNode::classify_face_to_plane(const TopologyStore& s, FaceHandle f, Point3 plane_point,
                                          Point3 plane_normal) {
    return classify(Vertex::points(s, Face::vertices(s, f)), plane_point, plane_normal);
}

FaceBoxIndex::FaceBoxIndex(std::vector<BoundingBox> boxes) : boxes_(std::move(boxes)) {
    if (boxes_.empty()) return;
    BoundingBox all = kNoBox;
    double size = 0.0;
    for (const BoundingBox& b : boxes_) {
        grow(all, b);
        size += std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
    }
    origin_ = {all[0], all[1], all[2]};
    const double span = std::max({all[3] - all[0], all[4] - all[1], all[5] - all[2]});
    // About one face per cell, and never more than 2^20 cells a side.
    cell_ = std::max({size / double(boxes_.size()), span / double(1 << 20), 1e-9});
    if (!std::isfinite(cell_)) cell_ = 1.0;
    constexpr std::int64_t kMaxCellsPerBox = 64;
    for (std::uint32_t i = 0; i < boxes_.size(); ++i) {
        const BoundingBox& b = boxes_[i];
        const auto lo = cell_of(b[0], b[1], b[2]), hi = cell_of(b[3], b[4], b[5]);
        if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > kMaxCellsPerBox) {
            large_.push_back(i);
            continue;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                    entries_.push_back({mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z)), i});
    }
    // The (cell, box) pairs are distinct, so any sort gives the same list.
    parallel::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (i == 0 || entries_[i].first != entries_[i - 1].first)
            first_.insert_or_assign(entries_[i].first, static_cast<std::uint32_t>(i));
}

std::array<std::int64_t, 3> FaceBoxIndex::cell_of(double x, double y, double z) const {
    auto k = [&](double v, double o) {
        return static_cast<std::int64_t>(std::clamp(std::floor((v - o) / cell_), -1.0, double(1 << 20)));
    };
    return {k(x, origin_.x), k(y, origin_.y), k(z, origin_.z)};
}

bool FaceBoxIndex::meets(const BoundingBox& box) const {
    if (boxes_.empty()) return false;
    for (std::uint32_t i : large_)
        if (boxes_meet(box, boxes_[i])) return true;
    constexpr double kSlack = 1e-9;
    const auto lo = cell_of(box[0] - kSlack, box[1] - kSlack, box[2] - kSlack);
    const auto hi = cell_of(box[3] + kSlack, box[4] + kSlack, box[5] + kSlack);
    // A box over many cells is answered by testing every face.
    if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > 512) {
        for (const BoundingBox& b : boxes_)
            if (boxes_meet(box, b)) return true;
        return false;
    }
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
        for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
            for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                const std::uint64_t key = mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z));
                const std::uint32_t* first = first_.find(key);
                if (!first) continue;
                for (std::size_t i = *first; i < entries_.size() && entries_[i].first == key; ++i)
                    if (boxes_meet(box, boxes_[entries_[i].second])) return true;
            }
    return false;
}

namespace Bsp {

std::pair<std::vector<Point3>, std::vector<Point3>> split_points(const std::vector<Point3>& points,
                                                                 Point3 plane_point, Point3 n) {
    std::vector<Point3> front, back;
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 a = points[i];
        const Point3 b = points[(i + 1) % count];
        const double da = distance(a, plane_point, n);
        const double db = distance(b, plane_point, n);
        if (std::fabs(da) <= kBand) {
            front.push_back(a);
            back.push_back(a);
            continue;
        }
        const bool a_front = da > kBand;
        (a_front ? front : back).push_back(a);
        const bool crosses = a_front ? db < -kBand : db > kBand;
        if (!crosses) continue;
        if (std::optional<Point3> c = crossing(a, b, plane_point, n)) {
            front.push_back(*c);
            back.push_back(*c);
        }
    }
    if (front.size() < 3) front.clear();
    if (back.size() < 3) back.clear();
    return {std::move(front), std::move(back)};
}

BspTree build(std::vector<ClipPolygon> polygons) {
    BspTree tree;
    if (polygons.empty()) return tree;
    if (polygons.size() > kMaxTreePolygons) throw KernelError("Boolean operation: too many faces for a partition tree");
    std::atomic<std::size_t> made{0};
    TreeBuilder top(made);
    top.pool.reserve(polygons.size() * 2);
    std::vector<TreeBuilder::Entry> all;
    all.reserve(polygons.size());
    std::vector<BoundingBox> boxes;
    boxes.reserve(polygons.size());
    for (ClipPolygon& p : polygons) {
        all.push_back(top.add(std::move(p)));
        boxes.push_back(top.pool.back().box);
    }
    // The first dividing planes are laid beside the index of the faces'
    // boxes; the subtrees below them hold disjoint lists and are built side
    // by side on the pool.
    top.nodes.emplace_back();
    std::vector<TreeBuilder::Work> frontier;
    parallel::both([&] { tree.faces = FaceBoxIndex(std::move(boxes)); },
                   [&] { top.run({{0, std::move(all), 0}}, parallel::pool_available() ? kParallelDivisions : 0, &frontier); });
    std::vector<std::vector<BspNode>> subtrees = parallel::map(frontier, [&](const TreeBuilder::Work& work) {
        TreeBuilder sub(made);
        sub.pool.reserve(work.list.size() * 2);
        std::vector<TreeBuilder::Entry> list;
        list.reserve(work.list.size());
        for (const TreeBuilder::Entry& e : work.list) {
            sub.pool.push_back(top.pool[e.piece]);
            list.push_back({e.ball, static_cast<std::uint32_t>(sub.pool.size() - 1)});
        }
        sub.nodes.emplace_back();
        sub.run({{0, std::move(list), work.divisions}}, 0, nullptr);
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
    return tree;
}

}  // namespace Bsp

namespace Boolean {
namespace {

// Corners that are not straight or reflex about n, consecutive repeats aside.
bool is_convex(const std::vector<Point3>& ring, Point3 n) {
    const std::size_t count = ring.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 a = ring[(i + count - 1) % count], b = ring[i], c = ring[(i + 1) % count];
        const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, b);
        const double turn = vec::dot(vec::cross(e1, e2), n);
        if (turn < -1e-12 * vec::length(e1) * vec::length(e2)) return false;
    }
    return true;
}

std::vector<ClipPolygon> polygons_of_face(const TopologyStore& s, FaceHandle f, std::uint32_t source) {
    const Face::Rings r = Face::rings(s, f);
    const std::optional<Point3> normal = Face::normal(s, f, r);
    if (!normal || r.points.empty()) return {};
    const Point3 n = vec::normalize_or_zero(*normal);
    const Point3 centre = Face::center_of_mass(r);
    if (r.points.size() == 1 && is_convex(r.points[0], n))
        return {ClipPolygon{r.points[0], centre, n, source}};
    // Holes and reflex corners: cut into triangles, each on the face's plane.
    std::vector<Point3> all;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
        auto& ring = k == 0 ? outer : holes.emplace_back();
        for (const Point3& p : r.points[k]) {
            ring.push_back(static_cast<std::uint32_t>(all.size()));
            all.push_back(p);
        }
    }
    const std::vector<std::uint32_t> joined = holes.empty() ? outer : polygon::bridge_holes(all, outer, holes, n);
    std::vector<Point3> ring;
    ring.reserve(joined.size());
    for (std::uint32_t i : joined) ring.push_back(all[i]);
    std::vector<ClipPolygon> out;
    for (const polygon::Corner& t : polygon::ear_clip(ring, n)) {
        std::vector<Point3> tri{ring[t[0]], ring[t[1]], ring[t[2]]};
        if (vec::length(vec::cross(vec::sub(tri[1], tri[0]), vec::sub(tri[2], tri[0]))) < 1e-20) continue;
        out.push_back(ClipPolygon{std::move(tri), centre, n, source});
    }
    return out;
}

// Polygons from items 0..count-1 on the pool, in item order: put(i, out)
// appends item i's polygons. Tasks of `grain` items each fill one list, so
// that cheap items cost no more than the work.
template <class Put>
std::vector<ClipPolygon> gather_polygons(std::size_t count, std::size_t grain, const Put& put) {
    using List = std::vector<ClipPolygon>;
    auto leaf = [&](std::size_t begin, std::size_t end) {
        List out;
        out.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) put(i, out);
        return out;
    };
    auto join = [](List left, List right) {
        left.insert(left.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
        return left;
    };
    return parallel::reduce_in_pieces(count, grain, leaf, join);
}

void append(std::vector<ClipPolygon>& out, std::vector<ClipPolygon> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A piece lying in a node's plane goes on as if in front (outside) or behind.
PlaneSide coplanar_side(const BspNode& node, const ClipPolygon& polygon, CoplanarRule rule) {
    // A dividing plane is no boundary: either side serves.
    if (node.coplanar_faces.empty()) return PlaneSide::Front;
    const bool same = vec::dot(node.plane_normal, polygon.plane_normal) > 0.0;
    return (same ? rule.same_facing_outside : rule.opposite_facing_outside) ? PlaneSide::Front : PlaneSide::Back;
}

// Walks the mean of the polygon's corners (inside a convex polygon) down
// from a node, without cutting anything.
bool point_is_outside(const BspTree& tree, std::int32_t from, const ClipPolygon& polygon, CoplanarRule rule) {
    const Point3 p = Ring::mean(polygon.points);
    for (std::int32_t at = from;;) {
        const BspTree::Plane& node = tree.planes[static_cast<std::size_t>(at)];
        const double d = Bsp::distance(p, node.point, node.normal);
        const bool front =
            d > kBand || (d >= -kBand && coplanar_side(tree.nodes[static_cast<std::size_t>(at)], polygon, rule) ==
                                             PlaneSide::Front);
        const std::int32_t next = front ? node.front : node.back;
        if (next < 0) return front;
        at = next;
    }
}

}  // namespace

std::vector<ClipPolygon> face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    // Faces of a few corners each: tasks of several faces.
    constexpr std::size_t kFacesPerTask = 32;
    return gather_polygons(faces.size(), kFacesPerTask, [&](std::size_t i, std::vector<ClipPolygon>& out) {
        append(out, polygons_of_face(s, faces[i], static_cast<std::uint32_t>(i)));
    });
}

namespace {

// The pieces of the polygon outside and inside the tree's cell appended to
// the lists given; a side without a list is not copied at all.
void split_into(const ClipPolygon& polygon, const BspTree& tree, CoplanarRule rule, std::vector<ClipPolygon>* outside,
                std::vector<ClipPolygon>* inside) {
    if (tree.empty()) {
        if (outside) outside->push_back(polygon);
        return;
    }
    if (!tree.faces.meets(box_of(polygon.points))) {
        // Most faces come nowhere near the other cell's boundary: one point
        // walk places them, without the bookkeeping of cuts below.
        if (std::vector<ClipPolygon>* list = point_is_outside(tree, 0, polygon, rule) ? outside : inside)
            list->push_back(polygon);
        return;
    }
    // Every cut is remembered as a part with two children, so that a part
    // whose pieces all land on one side can be given back uncut: faces are
    // only divided where the other cell's boundary really crosses them.
    constexpr std::int32_t kOutside = -1, kInside = -2;
    enum Label : std::uint8_t { kOut, kIn, kMixed, kNothing };
    struct Part {
        Piece piece;
        std::int32_t node;  // where the walk stands; kOutside or kInside once placed
        std::int32_t front_part = -1, back_part = -1;
        Label label = kNothing;
    };
    std::vector<Part> parts;
    parts.push_back({make_piece(polygon), 0});
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const std::int32_t i = stack.back();
        stack.pop_back();
        Part& part = parts[static_cast<std::size_t>(i)];
        if (part.node < 0) {
            part.label = part.node == kOutside ? kOut : kIn;
            continue;
        }
        const BspNode& node = tree.nodes[static_cast<std::size_t>(part.node)];
        const bool near = part.node == 0 ? tree.faces.meets(part.piece.box) : boxes_meet(part.piece.box, node.extent);
        if (!near) {
            // No boundary of the cell in this part of the region: the piece is
            // wholly in or out, and one of its inner points tells which.
            part.label = point_is_outside(tree, part.node, part.piece.polygon, rule) ? kOut : kIn;
            continue;
        }
        const std::int32_t front = node.front >= 0 ? node.front : kOutside;
        const std::int32_t back = node.back >= 0 ? node.back : kInside;
        PlaneSide side = classify_piece(part.piece, node.plane_point, node.plane_normal);
        if (side == PlaneSide::Coplanar) side = coplanar_side(node, part.piece.polygon, rule);
        if (side != PlaneSide::Spanning) {
            part.node = side == PlaneSide::Front ? front : back;
            stack.push_back(i);
            continue;
        }
        auto [f, b] = Bsp::split_points(part.piece.polygon.points, node.plane_point, node.plane_normal);
        const ClipPolygon like = with_points(part.piece.polygon, {});
        const auto next = static_cast<std::int32_t>(parts.size());
        part.front_part = f.empty() ? -1 : next;
        part.back_part = b.empty() ? -1 : next + (f.empty() ? 0 : 1);
        // `part` is not used past this point: the pushes may move it.
        if (!f.empty()) parts.push_back({make_piece(with_points(like, std::move(f))), front});
        if (!b.empty()) parts.push_back({make_piece(with_points(like, std::move(b))), back});
        for (std::int32_t child : {parts[static_cast<std::size_t>(i)].back_part, parts[static_cast<std::size_t>(i)].front_part})
            if (child >= 0) stack.push_back(child);
    }
    // Children come after their parents: one backward pass settles the labels.
    for (std::size_t i = parts.size(); i-- > 0;) {
        Part& part = parts[i];
        if (part.front_part < 0 && part.back_part < 0) continue;
        auto label_of = [&](std::int32_t c) { return c < 0 ? kNothing : parts[static_cast<std::size_t>(c)].label; };
        const Label a = label_of(part.front_part), b = label_of(part.back_part);
        part.label = a == kNothing ? b : b == kNothing ? a : a == b ? a : kMixed;
    }
    // Whole parts where they are settled, front pieces before back ones.
    std::vector<std::int32_t> walk{0};
    while (!walk.empty()) {
        Part& part = parts[static_cast<std::size_t>(walk.back())];
        walk.pop_back();
        if (part.label == kOut || part.label == kIn) {
            if (std::vector<ClipPolygon>* list = part.label == kOut ? outside : inside)
                list->push_back(std::move(part.piece.polygon));
        } else if (part.label == kMixed) {
            for (std::int32_t child : {part.back_part, part.front_part})
                if (child >= 0) walk.push_back(child);
        }
    }
}

}  // namespace

std::pair<std::vector<ClipPolygon>, std::vector<ClipPolygon>> split_face_by_bsp(const ClipPolygon& polygon,
                                                                                const BspTree& tree,
                                                                                CoplanarRule rule) {
    std::vector<ClipPolygon> outside, inside;
    split_into(polygon, tree, rule, &outside, &inside);
    return {std::move(outside), std::move(inside)};
}

std::vector<ClipPolygon> clip_faces_to_bsp(const std::vector<ClipPolygon>& polygons, const BspTree& tree,
                                           bool keep_outside, CoplanarRule rule) {
    if (tree.empty()) return keep_outside ? polygons : std::vector<ClipPolygon>{};
    // Most faces are placed by one point walk: pieces of a few faces each keep
    // the pool's overhead below the work.
    constexpr std::size_t kFacesPerTask = 16;
    return gather_polygons(polygons.size(), kFacesPerTask, [&](std::size_t i, std::vector<ClipPolygon>& out) {
        split_into(polygons[i], tree, rule, keep_outside ? &out : nullptr, keep_outside ? nullptr : &out);
    });
}

}  // namespace Boolean
}  // namespace vf

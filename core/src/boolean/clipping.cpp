#include "boolean/clipping.h"

#include <cmath>

#include "boolean/far_polygons.h"
#include "boolean/polygon_piece.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

using namespace Bsp;

// The questions a tree was built for cover every node a polygon within their
// boxes can reach; any other visit is a fault of this library.
void check_built(const BspTree& tree, std::int32_t at) {
    if (!tree.nodes[static_cast<std::size_t>(at)].built())
        throw KernelError("Boolean operation: a polygon reached a part of the partition tree that was not built");
}

// The side of a plane that a point within its band is taken to lie on: the
// side it would reach if moved a tiny step in one fixed direction, chosen
// off every axis and every diagonal. Every plane the point lies in that is
// (nearly) the same plane then sends it to the same side of that plane,
// whichever way its normal points and however its normal was rounded;
// deciding by anything else (the polygon's own facing, say) can send it in
// front of one plane and behind the next at the same place, into a region
// of no thickness whose side says nothing about the point.
bool nudged_front(Point3 n) {
    constexpr Point3 kStep{0.8017837257372732, 0.5345224838248488, 0.2672612419124244};  // (3, 2, 1) / sqrt(14)
    return vec::dot(n, kStep) > 0.0;
}

// Whether a piece lies in the plane of a face node although some of its
// corners are off that plane (in_one_plane, with the node's first polygon,
// whose plane the node's is): the tree was built by the same test.
bool lies_in_thin_plane(const BspNode& node, const BspTree& tree, const ClipPolygon& piece) {
    const ClipPolygon& q = (*tree.polygons)[node.coplanar_polygons.front()];
    return in_one_plane(q, piece, corner_allowance(tree.grain));
}

// Walks the mean of the polygon's corners down from a node, without cutting
// anything. Only polygons that keep clear of the cell's faces are walked, so
// the point is never on the cell's boundary and any side of a plane it lies
// in leads to the same answer, given one choice for one place.
bool point_is_outside(const BspTree& tree, std::int32_t from, const ClipPolygon& polygon) {
    const Point3 p = mean_of(polygon.points);
    for (std::int32_t at = from;;) {
        check_built(tree, at);
        const BspTree::Plane& node = tree.planes[static_cast<std::size_t>(at)];
        const double d = distance(p, node.point, node.normal);
        const bool front = d > kBand || (d >= -kBand && nudged_front(node.normal));
        const std::int32_t next = front ? node.front : node.back;
        if (next < 0) return front;
        at = next;
    }
}

// The pieces of the polygon outside and inside the tree's cell appended to
// the lists given; a side without a list is not copied at all.
void split_into(const ClipPolygon& polygon, const BspTree& tree, CoplanarRule rule, std::vector<ClipPolygon>* outside,
                std::vector<ClipPolygon>* inside, bool known_near = false) {
    if (tree.empty()) {
        if (outside) outside->push_back(polygon);
        return;
    }
    if (!known_near && !tree.faces.meets(box_of(polygon.points))) {
        // Most faces come nowhere near the other cell's boundary: one point
        // walk places them, without the bookkeeping of cuts below.
        if (std::vector<ClipPolygon>* list = point_is_outside(tree, 0, polygon) ? outside : inside)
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
        // A piece lying in its node's plane is cut along the outlines of the
        // node's polygons: the one it has come to, and that one's edge.
        std::uint32_t along = 0, edge = 0;
    };
    std::vector<Part> parts;
    parts.push_back({make_piece(polygon), 0});
    std::vector<std::int32_t> stack{0};
    // Cuts part i in two by a plane, the front piece going on as `front`
    // (its node and place along the outlines) and the back one as `back`.
    auto cut = [&](std::int32_t i, Point3 point, Point3 normal, const Part& front, const Part& back) {
        auto [f, b] = split_points(parts[static_cast<std::size_t>(i)].piece.polygon.points, point, normal);
        const ClipPolygon like = with_points(parts[static_cast<std::size_t>(i)].piece.polygon, {});
        const auto next = static_cast<std::int32_t>(parts.size());
        const std::int32_t fp = f.empty() ? -1 : next, bp = b.empty() ? -1 : next + (f.empty() ? 0 : 1);
        parts[static_cast<std::size_t>(i)].front_part = fp;
        parts[static_cast<std::size_t>(i)].back_part = bp;
        if (!f.empty()) parts.push_back({make_piece(with_points(like, std::move(f))), front.node, -1, -1, kNothing, front.along, front.edge});
        if (!b.empty()) parts.push_back({make_piece(with_points(like, std::move(b))), back.node, -1, -1, kNothing, back.along, back.edge});
        for (std::int32_t child : {bp, fp})
            if (child >= 0) stack.push_back(child);
    };
    while (!stack.empty()) {
        const std::int32_t i = stack.back();
        stack.pop_back();
        Part& part = parts[static_cast<std::size_t>(i)];
        if (part.node < 0) {
            part.label = part.node == kOutside ? kOut : kIn;
            continue;
        }
        check_built(tree, part.node);
        const BspNode& node = tree.nodes[static_cast<std::size_t>(part.node)];
        // At the root stands the polygon itself, near the cell's faces (else
        // it was placed above).
        const bool near = part.node == 0 || boxes_meet(part.piece.box, node.extent);
        if (!near) {
            // No boundary of the cell in this part of the region: the piece is
            // wholly in or out, and one of its inner points tells which.
            part.label = point_is_outside(tree, part.node, part.piece.polygon) ? kOut : kIn;
            continue;
        }
        const std::int32_t front = node.front >= 0 ? node.front : kOutside;
        const std::int32_t back = node.back >= 0 ? node.back : kInside;
        // As the tree was built: a piece its sphere places is off the plane.
        const std::optional<PlaneSide> quick =
            classify_ball(part.piece.centre, part.piece.slack, node.plane_point, node.plane_normal);
        PlaneSide side = quick ? *quick : classify(part.piece.polygon.points, node.plane_point, node.plane_normal);
        if (!quick && side != PlaneSide::Coplanar && !node.coplanar_polygons.empty() &&
            lies_in_thin_plane(node, tree, part.piece.polygon))
            side = PlaneSide::Coplanar;
        if (side == PlaneSide::Spanning) {
            cut(i, node.plane_point, node.plane_normal, Part{{}, front}, Part{{}, back});
            continue;
        }
        if (side != PlaneSide::Coplanar) {
            part.node = side == PlaneSide::Front ? front : back;
            stack.push_back(i);
            continue;
        }
        // In the node's plane. Where the piece lies on one of the node's
        // polygons, that polygon's facing and the rule place it; elsewhere
        // the plane is no boundary of the cell, and the piece goes on to the
        // side a point there is nudged to, as the point walk goes.
        const std::vector<ClipPolygon>& held = *tree.polygons;
        bool placed = false;
        for (; part.along < node.coplanar_polygons.size(); ++part.along, part.edge = 0) {
            const ClipPolygon& q = held[node.coplanar_polygons[part.along]];
            if (part.edge == 0 && !boxes_meet(part.piece.box, box_of(q.points))) continue;
            const std::size_t m = q.points.size();
            bool off = false;
            for (; part.edge < m; ++part.edge) {
                // The plane through the edge at right angles to the polygon,
                // facing away from it.
                const Point3 a = q.points[part.edge], b = q.points[part.edge + 1 == m ? 0 : part.edge + 1];
                const Point3 out = vec::normalize_or_zero(vec::cross(vec::sub(b, a), q.plane_normal));
                if (out.x == 0.0 && out.y == 0.0 && out.z == 0.0) continue;
                const PlaneSide by_edge = classify_piece(part.piece, a, out);
                if (by_edge == PlaneSide::Front) {
                    off = true;
                    break;
                }
                if (by_edge == PlaneSide::Spanning) {
                    const Part& here = parts[static_cast<std::size_t>(i)];
                    cut(i, a, out, Part{{}, here.node, -1, -1, kNothing, here.along + 1, 0},
                        Part{{}, here.node, -1, -1, kNothing, here.along, here.edge + 1});
                    placed = true;
                    break;
                }
            }
            if (placed) break;
            if (off) continue;
            const bool same = vec::dot(q.plane_normal, part.piece.polygon.plane_normal) > 0.0;
            part.node = (same ? rule.same_facing_outside : rule.opposite_facing_outside) ? kOutside : kInside;
            stack.push_back(i);
            placed = true;
            break;
        }
        if (placed) continue;
        part.node = nudged_front(node.plane_normal) ? front : back;
        stack.push_back(i);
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

std::vector<ClipPolygon> clip_faces_to_bsp(const std::vector<ClipPolygon>& polygons, const BspTree& tree,
                                           bool keep_outside, CoplanarRule rule, const Placement& placement) {
    if (tree.empty()) return keep_outside ? polygons : std::vector<ClipPolygon>{};
    // One walk per group, from its first polygon.
    std::vector<std::uint8_t> outside(placement.first.size());
    constexpr std::size_t kGroupsPerTask = 64;
    parallel::for_each_in_pieces(placement.first.size(), kGroupsPerTask, [&](std::size_t g) {
        outside[g] = point_is_outside(tree, 0, polygons[placement.first[g]]);
    });
    constexpr std::size_t kFacesPerTask = 64;
    return gather_polygons(polygons.size(), kFacesPerTask, [&](std::size_t i, std::vector<ClipPolygon>& out) {
        const std::uint32_t g = placement.group[i];
        if (g != kNearBoundary) {
            if (bool(outside[g]) == keep_outside) out.push_back(polygons[i]);
            return;
        }
        split_into(polygons[i], tree, rule, keep_outside ? &out : nullptr, keep_outside ? nullptr : &out, true);
    });
}

}  // namespace vf::Boolean

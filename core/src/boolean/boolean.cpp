#include "boolean/boolean.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "boolean/clipping.h"
#include "boolean/face_polygons.h"
#include "boolean/far_polygons.h"
#include "boolean/input_orientation.h"
#include "boolean/near_boxes.h"
#include "boolean/result_assembly.h"
#include "boolean/result_checks.h"
#include "topology/cell.h"
#include "shapes/cell_shapes.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "utilities/late_release.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

constexpr double kAxisTolerance = 1e-10;
// The least span of the cells, in units of a far frame (see perform_operation).
constexpr double kMinimumSpan = 1e-6;
constexpr const char* kUnresolvable = "Boolean operation: the inputs cannot be resolved at this distance from the origin";

double axis(Point3 p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }
void set_axis(Point3& p, int k, double v) { (k == 0 ? p.x : k == 1 ? p.y : p.z) = v; }

// Inclusive on every axis, so touching boxes overlap; false for a NaN bound.
bool boxes_overlap(const FaceRings& a, const FaceRings& b) {
    for (int k = 0; k < 3; ++k)
        if (!(axis(b.hi, k) >= axis(a.lo, k) && axis(a.hi, k) >= axis(b.lo, k))) return false;
    return true;
}

// b contains a on axis k.
bool spans(Point3 amin, Point3 amax, Point3 bmin, Point3 bmax, int k) {
    return axis(bmin, k) <= axis(amin, k) && axis(amax, k) <= axis(bmax, k);
}

std::vector<ClipPolygon> flipped(std::vector<ClipPolygon> polygons) {
    for (ClipPolygon& p : polygons) {
        std::reverse(p.points.begin(), p.points.end());
        p.plane_normal = vec::scale(p.plane_normal, -1.0);
    }
    return polygons;
}

// Where the faces that both cells share in one plane go, per operation and
// side: a face shared with the same orientation is kept once by a union and an
// intersection and dropped by a difference; a face where the cells touch from
// opposite sides is dropped everywhere except as part of A in a difference.
struct Plan {
    bool keep_a_outside;
    CoplanarRule rule_a;
    bool keep_b_outside;
    CoplanarRule rule_b;
    bool flip_b;
};

// Whether each cell's shells are all closed, so that its inside is its own.
struct Closed {
    bool a, b;
};

bool shells_closed(const TopologyStore& s, CellHandle c) {
    for (ShellHandle sh : Cell::shells(s, c))
        if (!Shell::is_closed(s, sh)) return false;
    return true;
}

// Two cells apart as one: a shell over A's faces and then B's, the same face
// records. Cavities stay inner shells of the new cell (a shell measures each
// closed part as a solid, so a cavity among the outer faces would count as
// one).
CellHandle side_by_side(TopologyStore& s, CellHandle a, CellHandle b) {
    std::vector<FaceHandle> outer;
    std::vector<ShellHandle> inner;
    for (CellHandle c : {a, b}) {
        const std::vector<ShellHandle> shells = Cell::shells(s, c);
        for (std::size_t k = 0; k < shells.size(); ++k) {
            if (k > 0) {
                inner.push_back(shells[k]);
                continue;
            }
            const std::vector<FaceHandle> faces = Shell::faces(s, shells[k]);
            outer.insert(outer.end(), faces.begin(), faces.end());
        }
    }
    return s.add_cell(Shell::by_faces(s, std::move(outer)), std::move(inner));
}

Plan plan_of(BooleanOperation op) {
    switch (op) {
        case BooleanOperation::Union: return {true, {true, false}, true, {false, false}, false};
        case BooleanOperation::Intersection: return {false, {true, true}, false, {false, true}, false};
        default: return {true, {false, true}, false, {true, true}, true};
    }
}

// What the cutting makes on the way, millions of small allocations for large
// cells: a stop leaves their freeing to the releasing thread.
struct ClipWork {
    CellPolygons pa, pb;
    NearBoxes near;
    Placement place_a, place_b;
    BspTree ta, tb;
    std::vector<ClipPolygon> kept, from_b;
    InputFaces inputs;
};

BooleanResult clip_cells(TopologyStore& s, const std::vector<FaceHandle>& fa, const std::vector<FaceHandle>& fb,
                         const FaceRings& ra, const FaceRings& rb, const Closed& closed, const LocalFrame& frame,
                         BooleanOperation op) {
    ReleasedAfterStop<ClipWork> work;
    CellPolygons &pa = work->pa, &pb = work->pb;
    // Each cell's polygons, the two cells side by side.
    parallel::both([&] { pa = face_polygons(ra, frame); }, [&] { pb = face_polygons(rb, frame); });
    // Which polygons come near the other cell's faces; the others are placed
    // in groups, and each tree is built only where the other cell's
    // questions reach.
    NearBoxes& near = work->near;
    near = near_boxes(Bsp::boxes_of(pa.polygons), Bsp::boxes_of(pb.polygons));
    Placement &place_a = work->place_a, &place_b = work->place_b;
    parallel::both([&] { place_a = place_polygons(pa, near.a, closed.b); },
                   [&] { place_b = place_polygons(pb, near.b, closed.a); });
    BspTree &ta = work->ta, &tb = work->tb;
    parallel::both([&] { tb = Bsp::build(pb.polygons, questions_of(pa.polygons, place_a), frame.grain); },
                   [&] { ta = Bsp::build(pa.polygons, questions_of(pb.polygons, place_b), frame.grain); });
    const Plan plan = plan_of(op);
    // Both cells' faces are clipped in one go on the pool.
    std::vector<ClipPolygon> &kept = work->kept, &from_b = work->from_b;
    parallel::both([&] { kept = clip_faces_to_bsp(pa.polygons, tb, plan.keep_a_outside, plan.rule_a, place_a); },
                   [&] {
                       from_b = clip_faces_to_bsp(pb.polygons, ta, plan.keep_b_outside, plan.rule_b, place_b);
                       if (plan.flip_b) from_b = flipped(std::move(from_b));
                   });
    // B's faces and polygons are numbered after A's, so that pieces of
    // different faces never share a source when the pieces are joined again.
    const auto faces_a = static_cast<std::uint32_t>(fa.size());
    const auto polygons_a = static_cast<std::uint32_t>(pa.polygons.size());
    for (ClipPolygon& p : from_b) {
        p.source += faces_a;
        if (p.original != kNoPolygon) p.original += polygons_a;
    }
    kept.insert(kept.end(), std::make_move_iterator(from_b.begin()), std::make_move_iterator(from_b.end()));
    if (kept.empty()) return BooleanResult::err();
    InputFaces& inputs = work->inputs;
    inputs.faces = fa;
    inputs.faces.insert(inputs.faces.end(), fb.begin(), fb.end());
    inputs.per_face = std::move(pa.per_face);
    inputs.per_face.insert(inputs.per_face.end(), pb.per_face.begin(), pb.per_face.end());
    const auto corners_a = static_cast<std::uint32_t>(pa.corners.size());
    inputs.corner_start = std::move(pa.corner_start);
    inputs.corner_start.pop_back();
    for (std::uint32_t at : pb.corner_start) inputs.corner_start.push_back(at + corners_a);
    inputs.corners = std::move(pa.corners);
    inputs.corners.insert(inputs.corners.end(), pb.corners.begin(), pb.corners.end());
    if (plan.flip_b) inputs.reversed_from = faces_a;
    inputs.chained.reserve(inputs.faces.size());
    for (const FaceRings* rings : {&ra, &rb})
        for (const FaceRings::Run& run : rings->runs)
            inputs.chained.insert(inputs.chained.end(), run.chained.begin(), run.chained.end());
    inputs.close.resize(near.a.size() + near.b.size());
    for (std::size_t i = 0; i < near.a.size(); ++i) inputs.close[i] = near.a[i] || near.beside_a[i];
    for (std::size_t i = 0; i < near.b.size(); ++i) inputs.close[polygons_a + i] = near.b[i] || near.beside_b[i];
    // The polygons and trees are let go on the pool while the result is
    // assembled: freeing memory that many workers allocated takes a while.
    std::optional<CellHandle> cell;
    parallel::both([&] { cell = assemble_cell(s, kept, inputs, frame); },
                   [&] {
                       for (auto* list : {&pa.polygons, &pb.polygons, &from_b}) std::vector<ClipPolygon>().swap(*list);
                       for (auto* tree : {&ta, &tb}) BspTree gone = std::move(*tree);
                   });
    return cell ? BooleanResult::ok(*cell) : BooleanResult::err();
}

}  // namespace

bool is_axis_aligned_box(const TopologyStore& s, CellHandle c) {
    const std::vector<FaceHandle> faces = Cell::faces(s, c);
    if (faces.size() != 6) return false;
    bool seen[6] = {};
    auto near = [](double v, double target) { return std::fabs(v - target) < kAxisTolerance; };
    for (FaceHandle f : faces) {
        const std::optional<Point3> n = Face::normal(s, f);
        if (!n) return false;
        const Point3 u = vec::normalize_or_zero(*n);
        if (near(u.x, 1) && near(u.y, 0) && near(u.z, 0)) seen[0] = true;
        else if (near(u.x, -1) && near(u.y, 0) && near(u.z, 0)) seen[1] = true;
        else if (!near(u.x, 0)) return false;
        else if (near(u.y, 1) && near(u.z, 0)) seen[2] = true;
        else if (near(u.y, -1) && near(u.z, 0)) seen[3] = true;
        else if (!near(u.y, 0)) return false;
        else if (near(u.z, 1)) seen[4] = true;
        else if (near(u.z, -1)) seen[5] = true;
        else return false;
    }
    return std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; });
}

std::optional<BooleanResult> boolean_axis_aligned_boxes(TopologyStore& s, Point3 amin, Point3 amax, Point3 bmin,
                                                        Point3 bmax, BooleanOperation op) {
    // A NaN operand yields the other one.
    auto lower = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
    auto upper = [](double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
    // Bounds closer than the plane band of the pair's frame count as equal.
    const Point3 jmin{std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)};
    const Point3 jmax{std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)};
    const double same = kAxisTolerance * LocalFrame::of(jmin, jmax).unit;
    Point3 imin, imax;
    bool solid_overlap = true;
    int same_extent = 0;
    bool contains_b = true, contains_a = true;
    for (int k = 0; k < 3; ++k) {
        set_axis(imin, k, lower(axis(amin, k), axis(bmin, k)));
        set_axis(imax, k, upper(axis(amax, k), axis(bmax, k)));
        solid_overlap = solid_overlap && axis(imin, k) < axis(imax, k);
        same_extent += std::fabs(axis(amin, k) - axis(bmin, k)) <= same &&
                       std::fabs(axis(amax, k) - axis(bmax, k)) <= same;
        contains_a = contains_a && spans(amin, amax, bmin, bmax, k);
        contains_b = contains_b && spans(bmin, bmax, amin, amax, k);
    }
    // A new box cell from the minimum corner and the extents.
    auto box = [&](Point3 lo, Point3 hi) {
        return BooleanResult::ok(Cell::box_cell(s, lo, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z));
    };

    switch (op) {
        case BooleanOperation::Union: {
            // One box exactly when one holds the other, or they line up on two
            // axes and meet on the third (the bounding boxes overlap).
            if (!(contains_a || contains_b || same_extent >= 2)) return std::nullopt;
            return box(jmin, jmax);
        }
        case BooleanOperation::Intersection:
            if (!solid_overlap) return BooleanResult::fail("No intersection");
            return box(imin, imax);
        default: {
            if (!solid_overlap) return box(amin, amax);
            if (contains_a) return BooleanResult::err();
            // One slab is left when B covers A on two axes and one end of the third.
            for (int k = 0; k < 3; ++k) {
                const int u = (k + 1) % 3, v = (k + 2) % 3;
                if (!spans(amin, amax, bmin, bmax, u) || !spans(amin, amax, bmin, bmax, v)) continue;
                const double a0 = axis(amin, k), a1 = axis(amax, k), b0 = axis(bmin, k), b1 = axis(bmax, k);
                Point3 lo = amin, hi = amax;
                if (b0 <= a0 && b1 < a1) set_axis(lo, k, b1);
                else if (b1 >= a1 && b0 > a0) set_axis(hi, k, b0);
                else return std::nullopt;  // B cuts through the middle: two slabs
                return box(lo, hi);
            }
            return std::nullopt;
        }
    }
}

namespace {

// perform_operation; `faces` takes the two cells' face counts once read.
BooleanResult operate(TopologyStore& s, CellHandle a, CellHandle b, BooleanOperation op, std::size_t (&faces)[2]) {
    const std::vector<FaceHandle> fa = Cell::faces(s, a);
    const std::vector<FaceHandle> fb = Cell::faces(s, b);
    faces[0] = fa.size(), faces[1] = fb.size();
    // Each face is read once, for the extents and then the polygons.
    ReleasedAfterStop<std::pair<FaceRings, FaceRings>> rings;
    FaceRings &ba = rings->first, &bb = rings->second;
    parallel::both([&] { ba = read_faces(s, fa); }, [&] { bb = read_faces(s, fb); });

    // A corner that is not a finite number makes the cells count as apart.
    if (!(ba.finite && bb.finite && boxes_overlap(ba, bb))) {
        switch (op) {
            case BooleanOperation::Union: return BooleanResult::ok(side_by_side(s, a, b));
            case BooleanOperation::Intersection: return BooleanResult::fail("No intersection - cells do not overlap");
            default: return BooleanResult::ok(a);
        }
    }
    // Six faces each before the faces are read again.
    if (fa.size() == 6 && fb.size() == 6 && is_axis_aligned_box(s, a) && is_axis_aligned_box(s, b))
        if (auto r = boolean_axis_aligned_boxes(s, ba.lo, ba.hi, bb.lo, bb.hi, op)) return std::move(*r);
    const Point3 lo{std::min(ba.lo.x, bb.lo.x), std::min(ba.lo.y, bb.lo.y), std::min(ba.lo.z, bb.lo.z)};
    const Point3 hi{std::max(ba.hi.x, bb.hi.x), std::max(ba.hi.y, bb.hi.y), std::max(ba.hi.z, bb.hi.z)};
    // Each face as its shell holds it (a cell of a complex holds its
    // neighbour's face, wound the neighbour's way).
    parallel::both([&] { ba.reversed = faces_to_reverse(s, a, fa, ba); },
                   [&] { bb.reversed = faces_to_reverse(s, b, fb, bb); });
    const LocalFrame frame = LocalFrame::of(lo, hi);
    // Far from the origin the frame's unit follows the distance rather than
    // the cells' size (the spacing of doubles there): once the cells span
    // less than a millionth of it, the welding would merge corners a
    // thousandth of their size apart, and the answer would be wrong.
    const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const bool far = frame.unit > 2.0 * extent;
    if (far && extent > 0.0 && extent < kMinimumSpan * frame.unit) return BooleanResult::fail(kUnresolvable);
    const Closed closed{shells_closed(s, a), shells_closed(s, b)};
    BooleanResult r = clip_cells(s, fa, fb, ba, bb, closed, frame, op);
    // Closed cells give closed results, right to the rounding of their
    // corners; where the spacing of doubles spoilt one, the inputs were not
    // resolved after all.
    if (far && r.success && closed.a && closed.b) {
        Operands operands{a, b, op, true, {}};
        for (const auto& [faces, rings] : {std::pair{&fa, &ba}, std::pair{&fb, &bb}})
            for (std::size_t i = 0; i < rings->reversed.size(); ++i)
                if (rings->reversed[i]) operands.read_reversed.push_back((*faces)[i]);
        if (!trustworthy(s, r.result->as<TopologyKind::Cell>(), operands)) return BooleanResult::fail(kUnresolvable);
    }
    return r;
}

}  // namespace

BooleanResult perform_operation(TopologyStore& s, CellHandle a, CellHandle b, BooleanOperation op) {
    if (op != BooleanOperation::Union && op != BooleanOperation::Intersection) op = BooleanOperation::Difference;
    std::size_t faces[2] = {0, 0};
    return out_of_memory_for(
        [&] {
            const char* name = op == BooleanOperation::Union ? "union" : op == BooleanOperation::Intersection ? "intersection" : "difference";
            if (faces[0] + faces[1] == 0) return std::string("the ") + name + " of two cells";  // before they were read
            return std::string("the ") + name + " of cells of " + std::to_string(faces[0]) + " and " + std::to_string(faces[1]) + " faces";
        },
        [&] { return operate(s, a, b, op, faces); });
}

}  // namespace vf::Boolean

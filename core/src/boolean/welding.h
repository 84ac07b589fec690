// The kept polygons of a Boolean operation on shared corners.
//
// Polygons cut from different faces meet at points computed separately, so
// their corners are welded (within kWeldDistance of the operation's frame,
// the first point of a cluster kept), repeats and slivers without area are
// dropped, and corners of one polygon lying on another polygon's edge are
// inserted into that edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "boolean/polygon_plane.h"
#include "utilities/parallel.h"

namespace vf::Boolean {

// Corners as indices into one welded point list.
struct WeldedFaces {
    std::vector<Point3> points;
    std::vector<std::vector<std::uint32_t>> faces;
    std::vector<std::uint32_t> source;    // each face's ClipPolygon::source
    std::vector<std::uint32_t> original;  // and its ClipPolygon::original
    std::vector<std::uint8_t> unchanged;  // no corner dropped or inserted by the welding
    std::vector<std::uint8_t> all_kept;   // no corner dropped by the welding (some may be inserted)
    std::vector<std::uint8_t> uncut_corner;  // per point: a corner of a polygon that came through uncut
    std::vector<Point3> normal;           // the plane normal of its source face
    std::vector<std::uint32_t> polygon;   // its position in the polygon list
};

// Welds the corners, drops repeats and faces without area, and splits edges
// at the welded corners that lie on them. Faces keep the order of the
// polygons. `paired` (per corner, numbered through the polygons) marks
// edges known to be walked the other way by a polygon left out of the list.
WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons, const std::vector<std::uint8_t>* paired = nullptr);

// For every point with same[i] == i (the first of its place), whether
// another such point lies within the weld distance; found on the pool.
std::vector<std::uint8_t> crowded_places(const std::vector<Point3>& at, const std::vector<std::uint32_t>& same);

// Where each ring's corners start when the corners of all rings are numbered
// in order; one more entry at the end.
std::vector<std::uint32_t> corner_starts(const std::vector<std::vector<std::uint32_t>>& rings);

// One use of an edge: corner `corner` walks from its point to the next
// corner's; `forward` when it walks from the lower point to the higher.
struct EdgeUse {
    std::uint64_t pair;  // the two points, lower first
    std::uint32_t corner;
    std::uint32_t forward;
    friend bool operator<(const EdgeUse& a, const EdgeUse& b) noexcept {
        return a.pair < b.pair || (a.pair == b.pair && a.corner < b.corner);
    }
};

// Every corner's edge, sorted on the pool by the pair and then the corner:
// the uses of one edge stand together, in corner order.
std::vector<EdgeUse> edge_uses(const std::vector<std::vector<std::uint32_t>>& rings,
                               const std::vector<std::uint32_t>& starts);

// Calls f(begin, end) for each run of uses of one edge, runs side by side
// on the pool.
template <class F>
void for_each_edge(const std::vector<EdgeUse>& uses, const F& f) {
    constexpr std::size_t kUsesPerTask = 4096;
    const std::size_t count = uses.size();
    const std::size_t tasks = (count + kUsesPerTask - 1) / kUsesPerTask;
    // A task takes the runs that start in its stretch, the last one to its end.
    parallel::for_each_in_pieces(tasks, 1, [&](std::size_t t) {
        std::size_t i = t * kUsesPerTask;
        const std::size_t stop = std::min(count, i + kUsesPerTask);
        while (i < stop && i > 0 && uses[i].pair == uses[i - 1].pair) ++i;
        while (i < stop) {
            std::size_t end = i + 1;
            while (end < count && uses[end].pair == uses[i].pair) ++end;
            f(i, end);
            i = end;
        }
    });
}

}  // namespace vf::Boolean

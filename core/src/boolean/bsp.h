// Partition trees over a cell's faces and the classification of polygons
// through them.
//
// The tree works on copied coordinates: every input face becomes one or more
// convex planar polygons (`ClipPolygon`) carrying the plane of the face they
// came from. Building splits the polygons that straddle a node's plane, so each
// subtree only sees the parts of the faces that lie in its region, and a leaf's
// side is known: past a node with no front child lies the outside of the cell,
// past a node with no back child its inside.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "utilities/flat_hash.h"
#include "topology/store.h"
#include "utilities/vec3.h"

namespace vf {

// Side of a polygon relative to a plane, with the band |distance| <= 1e-10
// counting for neither side.
enum class PlaneSide : std::uint8_t {
    Front = 0,
    Back = 1,
    Spanning = 2,
    Coplanar = 3,  // every corner in the band, or no corners
};

// A planar polygon by its corners, with the plane of its source face.
struct ClipPolygon {
    std::vector<Point3> points;
    Point3 plane_point;   // a point of the source face's plane (its centre of mass)
    Point3 plane_normal;  // the source face's unit normal
    std::uint32_t source = 0;  // position of the source face in its input list
};

// One node of a partition tree; children are indices into BspTree::nodes.
// A node without coplanar faces is a dividing plane: it holds no face, both
// its children exist, and a polygon lying in it may go either way.
struct BspNode {
    // Source positions of the polygons lying in this node's plane, the splitter first.
    std::vector<std::uint32_t> coplanar_faces;
    Point3 plane_point;
    Point3 plane_normal;
    std::int32_t front = -1;
    std::int32_t back = -1;
    // Box around every polygon kept at this node or below: away from it the
    // node's region holds no boundary of the cell.
    BoundingBox extent{};

    static PlaneSide classify(const std::vector<Point3>& points, Point3 plane_point, Point3 plane_normal);
    // The side of a face's vertices relative to a plane (read from the store).
    static PlaneSide classify_face_to_plane(const TopologyStore& s, FaceHandle f, Point3 plane_point,
                                            Point3 plane_normal);
};

// The boxes of a cell's faces on a uniform grid, to tell quickly whether a
// box comes near the cell's boundary at all.
class FaceBoxIndex {
public:
    FaceBoxIndex() = default;
    explicit FaceBoxIndex(std::vector<BoundingBox> boxes);
    // True when the box meets (within 1e-9) the box of some face.
    bool meets(const BoundingBox& box) const;

private:
    std::array<std::int64_t, 3> cell_of(double x, double y, double z) const;
    std::vector<BoundingBox> boxes_;
    double cell_ = 1.0;
    Point3 origin_;
    std::vector<std::uint32_t> large_;  // boxes over too many cells, always tested
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries_;  // (cell key, box), sorted
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> first_;        // cell key -> its first entry
};

// A whole tree: nodes[0] is the root; no nodes means an empty cell (every
// point is outside).
struct BspTree {
    std::vector<BspNode> nodes;
    // The nodes' planes and children packed, for walks that only need those.
    struct Plane {
        Point3 point, normal;
        std::int32_t front, back;
    };
    std::vector<Plane> planes;
    FaceBoxIndex faces;
    bool empty() const noexcept { return nodes.empty(); }
};

// Upper bound on the polygons (inputs and fragments) one tree may hold; a
// tree that would grow past it is refused with a KernelError rather than
// exhausting memory.
inline constexpr std::size_t kMaxTreePolygons = 4'000'000;

// Lists longer than this are first cut in two by a dividing plane, at most
// kMaxDivisions times along one path.
inline constexpr std::size_t kDirectListSize = 64;
inline constexpr int kMaxDivisions = 24;

namespace Bsp {

// Signed distance of p from the plane: (p - plane_point) . plane_normal.
inline double distance(Point3 p, Point3 plane_point, Point3 plane_normal) noexcept {
    return vec::dot(vec::sub(p, plane_point), plane_normal);
}

// Cuts a polygon by a plane: corners within the band go to both sides, and an
// edge from one side to the other adds its crossing point to both. A side with
// fewer than 3 corners is returned empty.
std::pair<std::vector<Point3>, std::vector<Point3>> split_points(const std::vector<Point3>& points,
                                                                 Point3 plane_point, Point3 plane_normal);

// Builds the tree over the polygons. Each node's splitter is the first polygon
// of its list; polygons in its plane stay at the node, the others go to the
// front or back list, straddling ones cut in two. Long lists are first halved
// by dividing planes. Runs on the calling thread, without recursion.
BspTree build(std::vector<ClipPolygon> polygons);

}  // namespace Bsp

// Where a polygon lying in a node's plane goes: facing the same way as the
// plane, or the other way, to the outside (the node's front) or the inside.
// Only faces that both cells share land here, so the choice decides whether a
// shared face is kept once, twice or not at all.
struct CoplanarRule {
    bool same_facing_outside = true;
    bool opposite_facing_outside = false;
};

namespace Boolean {

// The faces as convex polygons, in list order: a convex face without holes
// gives itself, any other face its triangulation; a face without a normal
// gives nothing. Reads the store on the worker pool.
std::vector<ClipPolygon> face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces);

// Sends one polygon down the tree, cutting it where it straddles a plane:
// (pieces outside the cell, pieces inside), each in depth-first order, front
// before back. An empty tree puts the whole polygon outside.
std::pair<std::vector<ClipPolygon>, std::vector<ClipPolygon>> split_face_by_bsp(const ClipPolygon& polygon,
                                                                                const BspTree& tree,
                                                                                CoplanarRule rule);

// The pieces of the polygons that lie outside (keep_outside) or inside the
// tree's cell, gathered in the order of the input list. The list is shared out
// among the pool's workers.
std::vector<ClipPolygon> clip_faces_to_bsp(const std::vector<ClipPolygon>& polygons, const BspTree& tree,
                                           bool keep_outside, CoplanarRule rule);

}  // namespace Boolean
}  // namespace vf

// Partition trees over a cell's faces.
//
// Building splits the polygons that straddle a node's plane, so each subtree
// only sees the parts of the faces that lie in its region, and a leaf's side
// is known: past a node with no front child lies the outside of the cell,
// past a node with no back child its inside.
#pragma once

#include <cstdint>
#include <vector>

#include "boolean/face_box_index.h"
#include "boolean/polygon_plane.h"
#include "topology/store.h"

namespace vf {

// One node of a partition tree; children are indices into BspTree::nodes.
// A node without coplanar polygons is a dividing plane: it holds no face,
// both its children exist, and a polygon lying in it is no part of the cell's
// boundary there.
struct BspNode {
    // Positions, in the list the tree was built over, of the polygons lying in
    // this node's plane, the splitter first: each named whole, though the
    // node's region may hold only a part of it.
    std::vector<std::uint32_t> coplanar_polygons;
    Point3 plane_point;
    Point3 plane_normal;
    std::int32_t front = -1;
    std::int32_t back = -1;
    // Box around every polygon kept at this node or below: away from it the
    // node's region holds no boundary of the cell.
    BoundingBox extent{};

    // A node no question reached is left unbuilt: no plane, no faces, no
    // children (a built node has faces or two children).
    bool built() const noexcept { return !coplanar_polygons.empty() || front >= 0; }

    // The side of a face's vertices relative to a plane (read from the store).
    static PlaneSide classify_face_to_plane(const TopologyStore& s, FaceHandle f, Point3 plane_point,
                                            Point3 plane_normal);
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
    // The list the tree was built over, whose polygons the nodes name: it
    // must outlive the tree's use.
    const std::vector<ClipPolygon>* polygons = nullptr;
    // How far the rounding of stored coordinates may have moved the
    // polygons' corners (LocalFrame::grain): a thin polygon's plane is only
    // known to within that over its width.
    double grain = 0.0;
    bool empty() const noexcept { return nodes.empty(); }
};

// Upper bound on the polygons (inputs and fragments) one tree may hold; a
// tree that would grow past it is refused with a KernelError rather than
// exhausting memory.
inline constexpr std::size_t kMaxTreePolygons = 4'000'000;

// Lists longer than this are first cut in two by a dividing plane, at most
// kMaxDivisions times along one path.
inline constexpr std::size_t kDirectListSize = 32;
inline constexpr int kMaxDivisions = 24;

namespace Bsp {

// What the tree will be asked: the boxes of polygons that will be cut
// through it, and points that will be walked down it.
struct Questions {
    std::vector<BoundingBox> boxes;
    std::vector<Point3> points;
};

// Builds the tree over the polygons. Each node's splitter is the first polygon
// of its list; polygons in its plane stay at the node, the others go to the
// front or back list, straddling ones cut in two. Long lists are first halved
// by dividing planes, the first few levels on the calling thread, the
// subtrees below side by side on the pool. The index of the polygons' boxes
// is made beside the first levels.
// `grain` is BspTree::grain: polygons lying in a node's plane by
// in_one_plane stay at the node.
BspTree build(const std::vector<ClipPolygon>& polygons, double grain = 0.0);
// The tree names the list's polygons: a list that would be gone is refused.
BspTree build(std::vector<ClipPolygon>&& polygons, double grain = 0.0) = delete;

// The same for questions: a subtree whose region none of them reaches is
// left unbuilt (its extent aside), and no index is made (the questions'
// polygons are known to come near the polygons).
BspTree build(const std::vector<ClipPolygon>& polygons, const Questions& questions, double grain = 0.0);
BspTree build(std::vector<ClipPolygon>&& polygons, const Questions& questions, double grain = 0.0) = delete;

// The boxes of the polygons, as the index takes them.
std::vector<BoundingBox> boxes_of(const std::vector<ClipPolygon>& polygons);

}  // namespace Bsp
}  // namespace vf

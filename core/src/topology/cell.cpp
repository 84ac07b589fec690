/*
 * Builds a cell from faces and answers queries about it, either from its own record or by walking
 * down to its parts. Area and volume are put together from the shells' measures, and compactness
 * from those two. Volume is kept in the record after the first computation, so later calls return
 * the stored value. The point test works on the faces directly.
 */
#include "topology/cell.h"

#include <cmath>

#include "geometry/ring_geometry.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "utilities/flat_hash.h"

namespace vf::Cell {

CellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> faces) {
    return s.add_cell(Shell::by_faces(s, std::move(faces)), {});
}

ShellHandle outer_shell(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return r.outer_shell; });
}

std::vector<ShellHandle> shells(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return outer_and_inner(r.outer_shell, r.inner_shells); });
}

std::vector<FaceHandle> faces(const TopologyStore& s, CellHandle c) {
    ReadView<TopologyKind::Cell, TopologyKind::Shell> v(s);
    return Walk::all<TopologyKind::Face>(v, c);
}

std::vector<WireHandle> wires(const TopologyStore& s, CellHandle c) {
    return Walk::distinct_below<TopologyKind::Wire>(s, c);
}
std::vector<EdgeHandle> edges(const TopologyStore& s, CellHandle c) {
    return Walk::distinct_below<TopologyKind::Edge>(s, c);
}
std::vector<VertexHandle> vertices(const TopologyStore& s, CellHandle c) {
    return Walk::distinct_below<TopologyKind::Vertex>(s, c);
}

std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, CellHandle c) {
    return read_record(s, c, [](const CellRecord& r) { return r.cell_complexes.to_vector(); });
}

double area(const TopologyStore& s, CellHandle c) {
    // -0.0 is the neutral start for a sum: adding -0.0 to it stays -0.0, where a start of +0.0
    // would lose the sign.
    double total = -0.0;
    for (ShellHandle sh : shells(s, c)) total += Shell::area(s, sh);
    return total;
}

double volume(const TopologyStore& s, CellHandle c) {
    std::optional<double> cached = read_record(s, c, [](const CellRecord& r) { return r.volume_cache.get(); });
    if (cached) return *cached;
    const ShellHandle outer = outer_shell(s, c);
    const std::vector<ShellHandle> inner = read_record(s, c, [](const CellRecord& r) { return r.inner_shells; });
    const double outer_volume = Shell::volume(s, outer);
    double holes = -0.0;
    for (ShellHandle sh : inner) holes += Shell::volume(s, sh);
    const double v = outer_volume - holes;
    // Readers may fill the cache under a shared view.
    read_record(s, c, [&](const CellRecord& r) { return r.volume_cache.publish(v), 0; });
    return v;
}

BoundingBox bounding_box(const TopologyStore& s, CellHandle c) {
    return Ring::bounds(Vertex::points(s, vertices(s, c)));
}

Point3 center_of_mass(const TopologyStore& s, CellHandle c) { return Shell::center_of_mass(s, outer_shell(s, c)); }

double compactness(const TopologyStore& s, CellHandle c) {
    const double v = volume(s, c);
    const double a = area(s, c);
    if (a < 1e-10) return 0.0;
    // Cubing the area against the squared volume cancels scale: cubes of side 1 (1 / 216) and side
    // 2 (64 / 13824) score the same.
    return (113.09733552923255 * v * v) / (a * a * a);  // 36 pi
}

bool contains_point(const TopologyStore& s, CellHandle c, Point3 p) {
    bool inside = false;
    FlatHashSet<FaceHandle> seen;
    for (FaceHandle f : faces(s, c)) {
        // A face listed twice would flip the parity twice and cancel its own crossing.
        if (!seen.insert(f)) continue;
        const std::optional<Point3> n = Face::normal(s, f);
        if (!n) continue;
        const Point3 centre = Face::center_of_mass(s, f);
        const double denom = n->x;  // n . (1, 0, 0)
        if (std::fabs(denom) <= 1e-10) continue;
        // Solves n . (p + t * (1, 0, 0) - centre) = 0 for t. Flipping the normal changes both
        // signs, so its orientation does not matter: p at the origin and a plane x = 2 give t = 2
        // either way.
        const double t = vec::dot(*n, vec::sub(centre, p)) / denom;
        if (t <= 0.0) continue;
        // From the middle of an axis-aligned unit cube only the +x face is hit, one flip, so
        // inside. From a point level with it but beyond the -x face, two faces are hit and the
        // flips cancel.
        if (Face::contains_point(s, f, Point3{p.x + t, p.y, p.z})) inside = !inside;
    }
    return inside;
}

}  // namespace vf::Cell

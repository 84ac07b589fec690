#include "boolean/result_checks.h"

#include <algorithm>
#include <cmath>

#include "boolean/face_polygons.h"
#include "boolean/local_frame.h"
#include "boolean/welded_mesh.h"
#include "geometry/ring_geometry.h"
#include "topology/cell.h"
#include "topology/shell.h"
#include "utilities/flat_hash.h"

namespace vf::Boolean {
namespace {

// What the faces as written enclose: the divergence sum of every ring fanned
// from its first corner, relative to the centre of their box, where a face
// turned the wrong way round counts (a face through the reference point
// would add nothing either way); holes walked the outline's way are counted
// backwards, and so are the faces of `list` in `reversed`. And the faces' area.
struct Enclosed {
    double volume = 0.0, area = 0.0;
};

Enclosed enclosed(const FaceRings& faces, const std::vector<FaceHandle>& list, const FlatHashSet<FaceHandle>& reversed) {
    Enclosed out;
    const Point3 reference{0.5 * faces.lo.x + 0.5 * faces.hi.x, 0.5 * faces.lo.y + 0.5 * faces.hi.y,
                           0.5 * faces.lo.z + 0.5 * faces.hi.z};
    std::vector<Point3> ring;
    std::size_t face = 0;
    for (const FaceRings::Run& run : faces.runs) {
        std::uint32_t ring_at = 0, corner = 0;
        for (std::uint32_t face_end : run.face_end) {
            const double turned = reversed.contains(list[face++]) ? -1.0 : 1.0;
            Point3 outline{};
            for (std::uint32_t r = ring_at; r < face_end; corner = run.ring_end[r++]) {
                ring.assign(run.points.begin() + corner, run.points.begin() + run.ring_end[r]);
                if (ring.size() < 3) continue;
                for (Point3& p : ring) p = vec::sub(p, reference);
                const Point3 area = Ring::newell_vector(ring);
                double sign = 1.0;
                if (r == ring_at) {
                    outline = area;
                    out.area += 0.5 * vec::length(area);
                } else if (vec::dot(area, outline) > 0.0) {
                    sign = -1.0;
                }
                double v = 0.0;
                for (std::size_t i = 1; i + 1 < ring.size(); ++i) v += vec::dot(ring[0], vec::cross(ring[i], ring[i + 1]));
                out.volume += turned * sign * v / 6.0;
            }
            ring_at = face_end;
        }
    }
    return out;
}

// Whether some face's corners stand off its plane by more than `off`: a
// face the welding folded is meshed along a diagonal its neighbours may
// share, and its volume is not that of its mesh.
bool folded(const FaceRings& faces, double off) {
    std::vector<Point3> ring;
    for (const FaceRings::Run& run : faces.runs)
        for (std::uint32_t r = 0, corner = 0; r < run.ring_end.size(); corner = run.ring_end[r++]) {
            if (run.ring_end[r] - corner < 4) continue;
            ring.assign(run.points.begin() + corner, run.points.begin() + run.ring_end[r]);
            const Point3 origin = ring[0];
            for (Point3& p : ring) p = vec::sub(p, origin);
            const std::optional<Point3> n = Ring::newell_normal(ring);
            if (!n) continue;
            double lo = 0.0, hi = 0.0;
            for (const Point3& p : ring) {
                const double d = vec::dot(p, *n);
                lo = std::min(lo, d), hi = std::max(hi, d);
            }
            if (hi - lo > 2.0 * off) return true;
        }
    return false;
}

}  // namespace

bool trustworthy(const TopologyStore& s, CellHandle result, const Operands& operands) {
    for (ShellHandle sh : Cell::shells(s, result))
        if (!Shell::is_closed(s, sh)) return false;
    const std::vector<FaceHandle> list = Cell::faces(s, result);
    const FaceRings faces = read_faces(s, list);
    // Corners the welding moved stand off their face's plane by up to its
    // distance in the frame the operation worked in; a fold a few times that
    // is more than the rounding made.
    const double unit = LocalFrame::of(faces.lo, faces.hi).unit;
    if (folded(faces, 4.0 * kWeldDistance * unit)) return false;
    FlatHashSet<FaceHandle> reversed(operands.read_reversed.size());
    for (FaceHandle f : operands.read_reversed) reversed.insert(f);
    if (!welded_mesh_closes(s, result, reversed)) return false;
    const Enclosed e = enclosed(faces, list, reversed);
    const double reach = std::max({std::fabs(faces.lo.x), std::fabs(faces.lo.y), std::fabs(faces.lo.z),
                                   std::fabs(faces.hi.x), std::fabs(faces.hi.y), std::fabs(faces.hi.z)});
    // The rounding of every corner, over the surface.
    const double step = std::nextafter(reach, HUGE_VAL) - reach;
    const double v = Cell::volume(s, result);
    double slack = 1e-9 * std::fabs(v) + 64.0 * step * e.area;
    if (!(std::fabs(v - e.volume) <= slack)) return false;
    // Faces that enclose no volume the rounding resolves lie back to back:
    // their meshes need not meet, and nothing is there to give.
    if (!(std::fabs(v) > slack)) return false;
    if (!operands.closed) return true;
    const double va = Cell::volume(s, operands.a), vb = Cell::volume(s, operands.b);
    slack += 1e-9 * std::max(va, vb);
    switch (operands.op) {
        case BooleanOperation::Union: return v >= std::max(va, vb) - slack && v <= va + vb + slack;
        case BooleanOperation::Intersection: return v <= std::min(va, vb) + slack;
        default: return v <= va + slack && v >= va - vb - slack;
    }
}

}  // namespace vf::Boolean

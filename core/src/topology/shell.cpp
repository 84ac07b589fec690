#include "topology/shell.h"

#include <cmath>
#include <optional>

#include "geometry/ring_geometry.h"
#include "topology/face.h"
#include "topology/shell_sides.h"
#include "topology/views.h"

namespace vf::Shell {

ShellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> face_list) {
    const bool closed = ShellSides::closed(s, face_list);
    return s.add_shell(std::move(face_list), closed);
}

bool is_closed(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.closed; });
}

std::vector<FaceHandle> faces(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.faces; });
}

std::vector<CellHandle> cells(const TopologyStore& s, ShellHandle sh) {
    return read_record(s, sh, [](const ShellRecord& r) { return r.cells.to_vector(); });
}

std::vector<WireHandle> wires(const TopologyStore& s, ShellHandle sh) {
    return Walk::distinct_below<TopologyKind::Wire>(s, sh);
}

std::vector<EdgeHandle> edges(const TopologyStore& s, ShellHandle sh) {
    return Walk::distinct_below<TopologyKind::Edge>(s, sh);
}

std::vector<VertexHandle> vertices(const TopologyStore& s, ShellHandle sh) {
    return Walk::distinct_below<TopologyKind::Vertex>(s, sh);
}

double area(const TopologyStore& s, ShellHandle sh) {
    ViewBelow<TopologyKind::Shell> v(s);
    Face::Rings rings;
    double sum = -0.0;
    for (FaceHandle f : v.at(sh).faces) sum += Face::area(v, f, rings);
    return sum;
}

Point3 center_of_mass(Below<TopologyKind::Shell> v, ShellHandle sh, Face::Rings& r) {
    FaceCentres centre;
    for (FaceHandle f : v.at(sh).faces) {
        Face::read_rings(v, f, r);
        const std::optional<Point3> first = r.distinct.empty() ? std::nullopt : std::optional(r.distinct[0]);
        centre.add(first, Face::center_of_mass(r), Face::area(r));
    }
    return centre.result();
}

Point3 center_of_mass(const TopologyStore& s, ShellHandle sh) {
    ViewBelow<TopologyKind::Shell> v(s);
    Face::Rings rings;
    return center_of_mass(v, sh, rings);
}

namespace {

struct FaceMeasure {
    Face::Rings rings;
    std::optional<Point3> normal;
    double area = 0.0;
    Point3 centre;
};

void shift(std::vector<Point3>& points, Point3 by) {
    for (Point3& p : points) p = vec::sub(p, by);
}

// Each face counted as if its normal pointed away from the mean of the face
// centres: right for convex solids, kept for shells that cannot be oriented.
double volume_by_reference_point(const std::vector<FaceMeasure>& faces) {
    std::vector<Point3> centres;
    centres.reserve(faces.size());
    for (const FaceMeasure& m : faces) centres.push_back(m.centre);
    const Point3 ref = Ring::mean(centres);
    double sum = 0.0;
    for (const FaceMeasure& m : faces) {
        if (!m.normal) continue;
        double dc = vec::dot(*m.normal, m.centre);
        const double dr = vec::dot(*m.normal, ref);
        if (dc < dr) dc = -dc;
        sum += m.area * dc;
    }
    return std::fabs(sum / 3.0);
}

}  // namespace

double volume(const TopologyStore& s, ShellHandle sh) {
    if (!is_closed(s, sh)) return 0.0;
    std::vector<FaceMeasure> measures;
    ShellSides::Passes passes;
    {
        ViewBelow<TopologyKind::Shell> v(s);
        const std::vector<FaceHandle>& list = v.at(sh).faces;
        if (list.empty()) return 0.0;
        measures.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) Face::read_rings(v, list[i], measures[i].rings);
        // A hole walked the same way as its outline is read backwards: in an
        // oriented face the holes run against the outline.
        passes.reserve(4 * list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::uint32_t k = 0;
            const Face::Rings& r = measures[i].rings;
            Walk::face_wires(v, list[i], [&](WireHandle w) {
                const std::size_t mark = passes.size();
                ShellSides::add_wire(v, w, static_cast<std::uint32_t>(i), passes);
                if (k > 0 && k < r.size() && Ring::same_way_round(r.ring(0), r.ring(k))) passes.reverse_since(mark);
                ++k;
            });
        }
    }
    // Every term is taken relative to one point of the shell, so that a solid
    // far from the origin loses no digits to its position.
    Point3 reference{};
    for (const FaceMeasure& m : measures)
        if (!m.rings.distinct.empty()) {
            reference = m.rings.distinct[0];
            break;
        }
    for (FaceMeasure& m : measures) {
        shift(m.rings.distinct, reference);
        shift(m.rings.points, reference);
        // The area vectors of the rings, without the fixed threshold of a face
        // normal: a face of a small solid counts as a large one does.
        m.centre = Face::center_of_mass(m.rings);
        if (m.rings.size() == 0) continue;
        const Point3 outline = Ring::newell_vector(m.rings.ring(0));
        const double twice = vec::length(outline);
        if (!(twice > 0.0) || !std::isfinite(twice)) continue;
        m.normal = vec::scale(outline, 1.0 / twice);
        double holes = 0.0;
        for (std::size_t k = 1; k < m.rings.size(); ++k)
            if (m.rings.ring_closed(k)) holes += vec::length(Ring::newell_vector(m.rings.ring(k)));
        m.area = m.rings.ring_closed(0) ? 0.5 * twice - 0.5 * holes : -0.5 * holes;
    }
    std::optional<ShellSides::Orientation> o = ShellSides::orient(std::span(&passes, 1), measures.size());
    if (!o) return volume_by_reference_point(measures);
    // Divergence theorem per connected part with consistently oriented faces;
    // the sign of each part's sum only says whether its faces point in or out.
    std::vector<double> sums(o->parts, 0.0);
    for (std::size_t i = 0; i < measures.size(); ++i) {
        const FaceMeasure& m = measures[i];
        if (!m.normal) continue;
        sums[o->part[i]] += m.area * (o->sign[i] * vec::dot(*m.normal, m.centre));
    }
    double total = 0.0;
    for (double part : sums) total += std::fabs(part / 3.0);
    return total;
}

}  // namespace vf::Shell

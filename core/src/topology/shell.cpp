#include "topology/shell.h"

#include <cmath>
#include <optional>

#include "geometry/ring_geometry.h"
#include "topology/face.h"
#include "utilities/interrupt.h"

namespace vf::Shell {

ShellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> face_list) {
    std::vector<EdgeHandle> used;
    for (std::size_t i = 0; i < face_list.size(); ++i) {
        interrupt::poll_every<8>(i);
        std::vector<EdgeHandle> part = Face::edges(s, face_list[i]);
        used.insert(used.end(), part.begin(), part.end());
    }
    FlatHashMap<EdgeHandle, std::uint32_t> uses(used.size());
    for (std::size_t i = 0; i < used.size(); ++i) {
        interrupt::poll_every(i);
        if (std::uint32_t* n = uses.find(used[i])) ++*n;
        else uses.insert_or_assign(used[i], 1);
    }
    bool closed = true;
    for (std::size_t i = 0; i < used.size() && closed; ++i) {
        interrupt::poll_every(i);
        closed = *uses.find(used[i]) == 2;
    }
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

// Per face of a shell: +1 to keep its walk, -1 to reverse it, so that every
// segment shared by two faces is walked in opposite directions; plus the
// connected part each face belongs to. None when the faces cannot be oriented
// that way (a segment not used by exactly two faces, or a contradiction).
struct Orientation {
    std::vector<int> sign;
    std::vector<std::uint32_t> part;
    std::uint32_t parts = 0;
};

std::optional<Orientation> orient(const std::vector<FaceMeasure>& faces) {
    struct Use {
        std::uint32_t face[2] = {0, 0};
        bool forward[2] = {false, false};
        std::uint32_t count = 0;
    };
    std::vector<Use> uses;
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> slot_of;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        const Face::Rings& r = faces[i].rings;
        for (std::size_t k = 0; k < r.size(); ++k) {
            const std::span<const VertexHandle> ring = r.ring_vertices(k);
            const std::size_t m = ring.size();
            // A hole walked the same way as its outline is read backwards: in an
            // oriented face the holes run against the outline.
            bool reversed = false;
            if (k > 0 && faces[i].normal) {
                std::optional<Point3> hole_normal = Ring::newell_normal(r.ring(k));
                reversed = hole_normal && vec::dot(*hole_normal, *faces[i].normal) > 0.0;
            }
            for (std::size_t j = 0; j < m && m >= 2; ++j) {
                VertexHandle a = ring[j], b = ring[j + 1 == m ? 0 : j + 1];
                if (a == b) continue;
                if (m == 2 && j == 1) break;  // a two-vertex ring is one segment
                const std::uint64_t key = vertex_pair_key(a.index, b.index);
                std::uint32_t* slot = slot_of.find(key);
                if (!slot) {
                    slot_of.insert_or_assign(key, static_cast<std::uint32_t>(uses.size()));
                    slot = slot_of.find(key);
                    uses.emplace_back();
                }
                Use& u = uses[*slot];
                if (u.count == 2) return std::nullopt;
                u.face[u.count] = i;
                u.forward[u.count] = (a.index < b.index) != reversed;
                ++u.count;
            }
        }
    }
    // Constraint graph: neighbours across each shared segment, with whether
    // their signs must differ (they walk the segment the same way).
    std::vector<std::vector<std::pair<std::uint32_t, bool>>> next(faces.size());
    for (const Use& u : uses) {
        if (u.count != 2) return std::nullopt;
        if (u.face[0] == u.face[1]) continue;  // a seam inside one face
        const bool differ = u.forward[0] == u.forward[1];
        next[u.face[0]].emplace_back(u.face[1], differ);
        next[u.face[1]].emplace_back(u.face[0], differ);
    }
    Orientation out;
    out.sign.assign(faces.size(), 0);
    out.part.assign(faces.size(), 0);
    std::vector<std::uint32_t> queue;
    for (std::uint32_t start = 0; start < faces.size(); ++start) {
        if (out.sign[start] != 0) continue;
        out.sign[start] = 1;
        out.part[start] = out.parts;
        queue.assign(1, start);
        while (!queue.empty()) {
            std::uint32_t i = queue.back();
            queue.pop_back();
            for (auto [j, differ] : next[i]) {
                const int want = differ ? -out.sign[i] : out.sign[i];
                if (out.sign[j] == 0) {
                    out.sign[j] = want;
                    out.part[j] = out.parts;
                    queue.push_back(j);
                } else if (out.sign[j] != want) {
                    return std::nullopt;
                }
            }
        }
        ++out.parts;
    }
    return out;
}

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
    {
        ViewBelow<TopologyKind::Shell> v(s);
        const std::vector<FaceHandle>& list = v.at(sh).faces;
        if (list.empty()) return 0.0;
        measures.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) Face::read_rings(v, list[i], measures[i].rings);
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
    std::optional<Orientation> o = orient(measures);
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

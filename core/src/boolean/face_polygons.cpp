#include "boolean/face_polygons.h"

#include <algorithm>
#include <cmath>

#include "boolean/polygon_piece.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/ring_geometry.h"
#include "topology/shell_sides.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "utilities/flat_hash.h"

namespace vf::Boolean {
namespace {

// One run of faces, read under one view: each ring's vertex walk
// (Walk::wire_vertices: each edge's start as walked, and an open wire's far
// end), whether it runs edge to edge, and its passes.
FaceRings::Run read_run(const TopologyStore& s, const std::vector<FaceHandle>& faces, std::size_t begin,
                        std::size_t end, ShellSides::Passes& passes) {
    FaceRings::Run run;
    run.face_end.reserve(end - begin);
    run.ring_end.reserve(end - begin);
    run.vertices.reserve(4 * (end - begin));
    passes.reserve(4 * (end - begin));
    ViewBelow<TopologyKind::Face> view(s);
    auto points = [&](std::uint32_t r) {
        const std::uint32_t from = r == 0 ? 0 : run.ring_end[r - 1];
        return std::span<const Point3>(run.points.data() + from, run.ring_end[r] - from);
    };
    for (std::size_t i = begin; i < end; ++i) {
        bool chained = true;
        const auto face = static_cast<std::uint32_t>(i);
        const auto outer = static_cast<std::uint32_t>(run.ring_end.size());
        Walk::face_wires(view, faces[i], [&](WireHandle w) {
            const WireRecord& r = view.at(w);
            const std::size_t first = run.vertices.size(), mark = passes.size();
            VertexHandle exit{};
            for (std::size_t j = 0; j < r.edges.size(); ++j) {
                const EdgeRecord& e = view.at(r.edges[j]);
                const bool forward = j < r.orientations.size() ? r.orientations[j] : true;
                const VertexHandle entry = forward ? e.start : e.end;
                chained = chained && (j == 0 || entry == exit);
                exit = forward ? e.end : e.start;
                run.vertices.push_back(entry);
                run.points.push_back(view.point(entry));
                passes.add(face, entry.index, exit.index, r.edges[j].index);
            }
            if (!r.edges.empty() && r.closed) chained = chained && exit == run.vertices[first];
            if (!r.edges.empty() && !r.closed) {
                run.vertices.push_back(exit);
                run.points.push_back(view.point(exit));
            }
            run.ring_end.push_back(static_cast<std::uint32_t>(run.vertices.size()));
            const auto k = static_cast<std::uint32_t>(run.ring_end.size() - 1);
            if (k > outer && Ring::same_way_round(points(outer), points(k))) passes.reverse_since(mark);
        });
        run.face_end.push_back(static_cast<std::uint32_t>(run.ring_end.size()));
        run.chained.push_back(chained);
    }
    return run;
}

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

// The unit normal of a ring by Newell's sums taken from its first corner,
// present when the sums stand clear of their rounding. A face far smaller
// than the operation's frame (a small piece a Boolean result carries into
// the next operation) keeps its normal, where a fixed threshold would drop
// it and leave a hole; a ring without area to speak of has none.
std::optional<Point3> ring_normal(const std::vector<Point3>& ring) {
    if (ring.size() < 3) return std::nullopt;
    const Point3 o = ring[0];
    Point3 sum{};
    double scale = 0.0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const Point3 a = vec::sub(ring[i], o), b = vec::sub(ring[i + 1], o);
        sum = vec::add(sum, vec::cross(a, b));
        scale += vec::length(a) * vec::length(b);
    }
    const double length = vec::length(sum);
    if (!(length > 1e-12 * scale && length > 1e-280)) return std::nullopt;
    return vec::scale(sum, 1.0 / length);
}

// The positions of a ring's corners that are not straight: a corner lying
// between the last corner kept and the next one within the weld distance of
// the chord between them is left out. The walk starts at the corner
// farthest from the first, which is never straight.
std::vector<std::uint32_t> bent_corners(const std::vector<Point3>& ring) {
    const auto m = static_cast<std::uint32_t>(ring.size());
    std::vector<std::uint32_t> out;
    if (m <= 3) {
        for (std::uint32_t i = 0; i < m; ++i) out.push_back(i);
        return out;
    }
    std::uint32_t start = 0;
    for (std::uint32_t i = 1; i < m; ++i)
        if (vec::length_squared(vec::sub(ring[i], ring[0])) > vec::length_squared(vec::sub(ring[start], ring[0]))) start = i;
    out.push_back(start);
    for (std::uint32_t k = 1; k < m; ++k) {
        const std::uint32_t i = (start + k) % m, next = (i + 1) % m;
        const Point3 a = ring[out.back()], d = vec::sub(ring[next], a);
        const double len2 = vec::length_squared(d);
        const Point3 q = vec::sub(ring[i], a);
        const double t = len2 > 0.0 ? vec::dot(q, d) / len2 : -1.0;
        const bool straight = t > 0.0 && t < 1.0 &&
                              vec::length_squared(vec::sub(q, vec::scale(d, t))) <= kWeldDistance * kWeldDistance;
        if (!straight) out.push_back(i);
    }
    if (out.size() < 3) {
        out.resize(m);
        for (std::uint32_t i = 0; i < m; ++i) out[i] = (start + i) % m;
    }
    return out;
}

// One run's polygons and their corners' vertices.
struct Made {
    std::vector<ClipPolygon> polygons;
    std::vector<VertexHandle> corners;
};

// Room a run's faces reuse.
struct Scratch {
    std::vector<Point3> local, outer;
    std::vector<VertexHandle> vertices;  // of the face's corners, as `local`
    std::vector<std::uint32_t> ends;
    FlatHashSet<VertexHandle> seen;
};

// The mean of the face's distinct corners (each vertex at its first
// occurrence over the rings): Face::center_of_mass.
Point3 centre_of(const std::vector<VertexHandle>& vertices, const std::vector<Point3>& local, Scratch& scratch) {
    Point3 sum{};
    std::size_t count = 0;
    const bool few = vertices.size() <= 32;
    if (!few) scratch.seen.clear();
    for (std::size_t c = 0; c < vertices.size(); ++c) {
        const VertexHandle v = vertices[c];
        const bool fresh = few ? std::find(vertices.begin(), vertices.begin() + c, v) == vertices.begin() + c
                               : scratch.seen.insert(v);
        if (!fresh) continue;
        sum = vec::add(sum, local[c]);
        ++count;
    }
    if (count == 0) return {};
    const double n = static_cast<double>(count);
    return {sum.x / n, sum.y / n, sum.z / n};
}

// A face read `reversed` walks each of its rings backwards.
void polygons_of_face(const FaceRings::Run& run, std::size_t face, std::uint32_t source, bool reversed,
                      const LocalFrame& frame, Scratch& scratch, Made& out) {
    const std::uint32_t first_ring = face == 0 ? 0 : run.face_end[face - 1];
    const std::uint32_t last_ring = run.face_end[face];
    const std::uint32_t first = first_ring == 0 ? 0 : run.ring_end[first_ring - 1];
    std::vector<Point3>& local = scratch.local;
    std::vector<VertexHandle>& vertices = scratch.vertices;
    std::vector<std::uint32_t>& ends = scratch.ends;  // per ring, into `local`
    local.clear();
    vertices.clear();
    ends.clear();
    for (std::uint32_t r = first_ring, begin = first; r < last_ring; begin = run.ring_end[r++]) {
        const std::uint32_t end = run.ring_end[r];
        const std::size_t start = vertices.size();
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t c = reversed ? begin + (end - 1 - k) : k;
            // An edge from a vertex to itself (a side the gluing of a
            // complex merged) passes no corner.
            if (vertices.size() > start && vertices.back() == run.vertices[c]) continue;
            local.push_back(frame.to_local(run.points[c]));
            vertices.push_back(run.vertices[c]);
        }
        while (vertices.size() > start + 1 && vertices.back() == vertices[start]) vertices.pop_back(), local.pop_back();
        ends.push_back(static_cast<std::uint32_t>(vertices.size()));
    }
    // The outer ring's normal, from the moved corners: the face's own, with
    // the digits its position would take.
    const std::uint32_t outer_size = ends[0];
    scratch.outer.assign(local.begin(), local.begin() + outer_size);
    const std::optional<Point3> normal = ring_normal(scratch.outer);
    if (!normal) return;
    const Point3 n = *normal;
    const Point3 centre = centre_of(vertices, local, scratch);
    if (last_ring - first_ring == 1 && is_convex(scratch.outer, n)) {
        out.polygons.push_back(ClipPolygon{PointList(scratch.outer.begin(), scratch.outer.end()), centre, n, source});
        out.corners.insert(out.corners.end(), vertices.begin(), vertices.begin() + outer_size);
        return;
    }
    // Holes and reflex corners: cut into triangles, each on the face's plane.
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    for (std::uint32_t r = 0, begin = 0; r < ends.size(); begin = ends[r++]) {
        if (r > 0 && ends[r] - begin < 3) continue;  // a hole folded to a line or a point encloses nothing
        auto& ring = r == 0 ? outer : holes.emplace_back();
        for (std::uint32_t c = begin; c < ends[r]; ++c) ring.push_back(c);
    }
    const std::vector<std::uint32_t> joined = holes.empty() ? outer : polygon::bridge_holes(local, outer, holes, n);
    std::vector<Point3> ring;
    ring.reserve(joined.size());
    for (std::uint32_t i : joined) ring.push_back(local[i]);
    // Straight corners are left out of the ear clipping, which could cut
    // them as ears without area (the rest of the ring then need not be
    // covered), and then put back below.
    const std::vector<std::uint32_t> bent = bent_corners(ring);
    std::vector<Point3> clipped;
    clipped.reserve(bent.size());
    for (std::uint32_t i : bent) clipped.push_back(ring[i]);
    std::vector<polygon::Corner> triangles = polygon::ear_clip(clipped, n);
    for (polygon::Corner& t : triangles)
        for (std::uint32_t& i : t) i = bent[i];
    std::erase_if(triangles, [&](const polygon::Corner& t) {
        return vec::length(vec::cross(vec::sub(ring[t[1]], ring[t[0]]), vec::sub(ring[t[2]], ring[t[0]]))) < 1e-20;
    });
    // A corner cut away without a triangle of its own (a straight one, or
    // one too small to count) goes back into the side of the triangle that
    // took its place: the polygons of a face keep all of its corners, so its
    // neighbours, which have them, still meet it corner to corner, and the
    // face can be given back as itself.
    std::vector<std::uint8_t> used(ring.size(), 0);
    for (const polygon::Corner& t : triangles)
        for (std::uint32_t i : t) used[i] = 1;
    const auto m = static_cast<std::uint32_t>(ring.size());
    for (const polygon::Corner& t : triangles) {
        PointList corners;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = t[k], to = t[(k + 1) % 3];
            corners.push_back(ring[from]);
            out.corners.push_back(vertices[joined[from]]);
            std::uint32_t i = from + 1 == m ? 0 : from + 1;
            while (i != to && !used[i]) i = i + 1 == m ? 0 : i + 1;
            if (i != to) continue;
            for (i = from + 1 == m ? 0 : from + 1; i != to; i = i + 1 == m ? 0 : i + 1) {
                corners.push_back(ring[i]);
                out.corners.push_back(vertices[joined[i]]);
            }
        }
        out.polygons.push_back(ClipPolygon{std::move(corners), centre, n, source});
    }
}

}  // namespace

FaceRings read_faces(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    constexpr std::size_t kRun = FaceRings::kFacesPerRun;
    FaceRings out;
    out.runs.resize((faces.size() + kRun - 1) / kRun);
    out.passes.resize(out.runs.size());
    struct Extent {
        Point3 lo, hi;
        bool finite = true, any = false;
    };
    std::vector<Extent> extent(out.runs.size());
    parallel::for_each_in_pieces(out.runs.size(), 1, [&](std::size_t k) {
        out.runs[k] = read_run(s, faces, k * kRun, std::min(faces.size(), (k + 1) * kRun), out.passes[k]);
        Extent& e = extent[k];
        for (const Point3& p : out.runs[k].points) {
            e.finite = e.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            if (!e.any) e.lo = e.hi = p;
            e.any = true;
            e.lo = {std::min(e.lo.x, p.x), std::min(e.lo.y, p.y), std::min(e.lo.z, p.z)};
            e.hi = {std::max(e.hi.x, p.x), std::max(e.hi.y, p.y), std::max(e.hi.z, p.z)};
        }
    });
    bool any = false;
    for (const Extent& e : extent) {
        out.finite = out.finite && e.finite;
        if (!e.any) continue;
        out.lo = any ? Point3{std::min(out.lo.x, e.lo.x), std::min(out.lo.y, e.lo.y), std::min(out.lo.z, e.lo.z)} : e.lo;
        out.hi = any ? Point3{std::max(out.hi.x, e.hi.x), std::max(out.hi.y, e.hi.y), std::max(out.hi.z, e.hi.z)} : e.hi;
        any = true;
    }
    return out;
}

CellPolygons face_polygons(const FaceRings& faces, const LocalFrame& frame) {
    constexpr std::size_t kRun = FaceRings::kFacesPerRun;
    std::vector<Made> made(faces.runs.size());
    parallel::for_each_in_pieces(faces.runs.size(), 1, [&](std::size_t k) {
        const FaceRings::Run& run = faces.runs[k];
        Scratch scratch;
        made[k].polygons.reserve(run.face_end.size());
        for (std::size_t f = 0; f < run.face_end.size(); ++f)
        {
            const std::size_t i = k * kRun + f;
            const bool reversed = !faces.reversed.empty() && faces.reversed[i];
            polygons_of_face(run, f, static_cast<std::uint32_t>(i), reversed, frame, scratch, made[k]);
        }
    });
    CellPolygons out;
    std::size_t polygons = 0, corners = 0;
    for (const Made& m : made) polygons += m.polygons.size(), corners += m.corners.size();
    out.polygons.reserve(polygons);
    out.corners.reserve(corners);
    for (Made& m : made) {
        Bsp::append(out.polygons, std::move(m.polygons));
        out.corners.insert(out.corners.end(), m.corners.begin(), m.corners.end());
    }
    std::size_t face_count = 0;
    for (const FaceRings::Run& run : faces.runs) face_count += run.face_end.size();
    out.per_face.assign(face_count, 0);
    out.corner_start.reserve(out.polygons.size() + 1);
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < out.polygons.size(); ++i) {
        ClipPolygon& p = out.polygons[i];
        p.original = static_cast<std::uint32_t>(i);
        ++out.per_face[p.source];
        out.corner_start.push_back(at);
        at += static_cast<std::uint32_t>(p.points.size());
    }
    out.corner_start.push_back(at);
    return out;
}

CellPolygons face_polygons(const TopologyStore& s, const std::vector<FaceHandle>& faces, const LocalFrame& frame) {
    return face_polygons(read_faces(s, faces), frame);
}

}  // namespace vf::Boolean

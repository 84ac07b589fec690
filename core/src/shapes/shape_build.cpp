/*
 * Checks counts against a limit and turns lists of points or corners into wires and faces. The
 * product and sum checks catch wrapping first and leave the limit to bounded, so all refusals
 * carry the same message. ClosedFaces only gathers rings in a plan until write() hands it over, so
 * every add() has to come before write().
 */
#include "shapes/shape_build.h"

#include <new>
#include <string>

#include "topology/face.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf::shape {

namespace {
[[noreturn]] void too_many(const char* what, std::uint64_t limit) {
    throw KernelError(std::string(what) + " exceeds the limit of " + std::to_string(limit) + " per call");
}
}  // namespace

std::size_t bounded(std::uint64_t n, const char* what, std::uint64_t limit) {
    // The limit itself is allowed; only a count above it is refused.
    if (n > limit) too_many(what, limit);
    return static_cast<std::size_t>(n);
}

std::size_t bounded_product(std::uint64_t a, std::uint64_t b, const char* what, std::uint64_t limit) {
    std::uint64_t r = 0;
    // Wrapping needs its own test, because a wrapped result can look small: 2^33 * 2^31 wraps to
    // 0, which bounded would accept.
    if (__builtin_mul_overflow(a, b, &r)) too_many(what, limit);
    return bounded(r, what, limit);
}

std::size_t bounded_sum(std::uint64_t a, std::uint64_t b, const char* what, std::uint64_t limit) {
    std::uint64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) too_many(what, limit);
    return bounded(r, what, limit);
}

RecordCounts wire_records(std::size_t n, bool closed) {
    // The slots begin with vertices, edges and wires. The face count at index 3, which making()
    // also reads, stays zero.
    return {n, Wire::ring_edges(n, closed).count, 1, 0, 0, 0, 0, 0};
}

std::vector<VertexHandle> add_vertices(TopologyStore& s, const std::vector<Point3>& points) {
    return s.add_vertices(points);
}

WireHandle wire_through(TopologyStore& s, const std::vector<Point3>& points, bool closed) {
    return making(s, wire_records(points.size(), closed), points.size(), "vertices",
                  [&] { return Wire::by_new_points(s, points, closed); });
}

FaceHandle closed_face(TopologyStore& s, std::vector<VertexHandle> ring) { return Face::by_vertices(s, std::move(ring)); }

ClosedFaces::ClosedFaces(std::vector<VertexHandle> corners, std::size_t faces, std::size_t corners_per_face) {
    plan_.existing = std::move(corners);
    plan_.walk.reserve(faces * corners_per_face);
    plan_.ring_end.reserve(faces);
    plan_.face_end.reserve(faces);
}

// The ends are running totals, not lengths: a ring of four and then one of three leave ring_end as
// {4, 7} and face_end as {1, 2}, one ring per face. The places must refer to corners already in
// the list.
void ClosedFaces::add(std::initializer_list<std::uint32_t> ring) {
    interrupt::poll_every<8>(plan_.face_end.size());
    plan_.walk.insert(plan_.walk.end(), ring);
    plan_.ring_end.push_back(static_cast<std::uint32_t>(plan_.walk.size()));
    plan_.face_end.push_back(static_cast<std::uint32_t>(plan_.ring_end.size()));
}

void ClosedFaces::add(const std::vector<VertexHandle>& ring, bool reversed) {
    interrupt::poll_every<8>(plan_.face_end.size());
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        // The place is read before the corner is appended, so it names that corner. Appending at
        // the end keeps earlier places valid, though a corner used by several rings is listed
        // again for each.
        plan_.walk.push_back(static_cast<std::uint32_t>(plan_.existing.size()));
        // Keeps the first corner and takes the rest from the back: a, b, c, d becomes a, d, c, b.
        plan_.existing.push_back(ring[reversed && i > 0 ? n - i : i]);
    }
    plan_.ring_end.push_back(static_cast<std::uint32_t>(plan_.walk.size()));
    plan_.face_end.push_back(static_cast<std::uint32_t>(plan_.ring_end.size()));
}

// The plan is moved out, so the object is meant for one write.
std::vector<FaceHandle> ClosedFaces::write(TopologyStore& s) { return FaceBatch::write(s, std::move(plan_)); }

Point3 point_of(const TopologyStore& s, VertexHandle v) { return Vertex::point(s, v); }

std::vector<Point3> points_of(const TopologyStore& s, const std::vector<VertexHandle>& vs) {
    std::vector<Point3> out = reserved<Point3>(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
        interrupt::poll_every(i);
        out.push_back(Vertex::point(s, vs[i]));
    }
    return out;
}

}  // namespace vf::shape

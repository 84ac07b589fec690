// Building blocks shared by the shape constructors (profiles and solids):
// count limits with checked arithmetic, and the "new vertices, then a closed
// face over them" steps every constructor repeats.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "topology/face_batch.h"
#include "topology/store.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"

namespace vf::shape {

// Upper bounds on what one constructor call may make: vertices of a profile,
// faces of a solid (each face of a solid costs several records, about 1.5 KB).
// A count over its bound, or a derived count that would wrap, is refused with a
// KernelError before any record is made, so a huge `sides` can neither exhaust
// memory nor loop for hours.
inline constexpr std::uint64_t kMaxCount = 10'000'000;
inline constexpr std::uint64_t kMaxFaces = 2'000'000;

// Calls that make at least this many vertices, edges and faces make room for
// them first.
inline constexpr std::size_t kReserveFrom = 4096;

// Refuses `n` above `limit`; `what` names the count in the message.
std::size_t bounded(std::uint64_t n, const char* what, std::uint64_t limit = kMaxCount);
// a * b and a + b, refused when the result would wrap or exceed `limit`.
std::size_t bounded_product(std::uint64_t a, std::uint64_t b, const char* what, std::uint64_t limit = kMaxCount);
std::size_t bounded_sum(std::uint64_t a, std::uint64_t b, const char* what, std::uint64_t limit = kMaxCount);

// Room for n items (std::bad_alloc when there is none).
template <class T>
std::vector<T> reserved(std::size_t n) {
    std::vector<T> out;
    out.reserve(n);
    return out;
}

// The records of a wire through n new vertices: n vertices, an edge per
// consecutive pair (and the closing one), one wire.
RecordCounts wire_records(std::size_t n, bool closed);

// make() with room made first for the `more` records it will append, so that
// a call too large for memory fails before its first record. Memory running
// out anywhere in it becomes OutOfMemory "not enough memory for {count}
// {noun}"; the caller removes what was made (TopologyStore::roll_back).
template <class Make>
auto making(TopologyStore& s, const RecordCounts& more, std::uint64_t count, const char* noun, Make make) {
    return out_of_memory_for([&] { return std::to_string(count) + " " + noun; }, [&] {
        // Small calls skip the locks of making room: they fit, or fail at once.
        if (more[0] + more[1] + more[3] >= kReserveFrom) s.reserve(more);
        return make();
    });
}

// Points on a curve, one sin/cos pair per point: `angle(i)` gives the angle of
// point i and `at(i, cos, sin)` the point. Millions of points held across a
// write go in a ReleasedAfterStop, so that a stop need not wait for their
// freeing.
template <class Angle, class At>
std::vector<Point3> sampled(std::size_t n, Angle angle, At at) {
    std::vector<Point3> points = reserved<Point3>(n);
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        double sn = 0.0, cs = 0.0;
        ::sincos(angle(i), &sn, &cs);
        points.push_back(at(i, cs, sn));
    }
    return points;
}

// One new vertex per point, in order.
std::vector<VertexHandle> add_vertices(TopologyStore& s, const std::vector<Point3>& points);
// New vertices for the points, joined by Wire::by_vertices.
WireHandle wire_through(TopologyStore& s, const std::vector<Point3>& points, bool closed);
// Wire::by_vertices(closed) over the list, then a face on it with no holes.
FaceHandle closed_face(TopologyStore& s, std::vector<VertexHandle> ring);

// Closed faces over existing corners, each ring given as places in the
// corner list, written in one plan: the records closed_face would make one
// face at a time, in the same order, for a few locks rather than several per face.
class ClosedFaces {
public:
    ClosedFaces(std::vector<VertexHandle> corners, std::size_t faces, std::size_t corners_per_face);
    // A ring by places in the corner list.
    void add(std::initializer_list<std::uint32_t> ring);
    // A ring by its corners, walked backwards (same start) when `reversed`.
    void add(const std::vector<VertexHandle>& ring, bool reversed);
    std::vector<FaceHandle> write(TopologyStore& s);

private:
    FaceBatch::Plan plan_;
};

Point3 point_of(const TopologyStore& s, VertexHandle v);
std::vector<Point3> points_of(const TopologyStore& s, const std::vector<VertexHandle>& vs);

}  // namespace vf::shape

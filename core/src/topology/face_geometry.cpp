#include "topology/face_geometry.h"

#include <array>
#include <cmath>
#include <mutex>

#include "geometry/ring_geometry.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/wire.h"

namespace vf {

namespace {

// The locks of the face records' geometry slots, a few for all: a slot is
// held only while its pointer is copied.
std::mutex& slot_lock(const void* slot) {
    static std::array<std::mutex, 64> locks;
    return locks[(reinterpret_cast<std::uintptr_t>(slot) >> 6) % locks.size()];
}

}  // namespace

std::shared_ptr<const FaceGeometry> GeometrySlot::load() const {
    std::lock_guard<std::mutex> guard(slot_lock(this));
    return geometry_;
}

void GeometrySlot::store(std::shared_ptr<const FaceGeometry> g) const {
    std::lock_guard<std::mutex> guard(slot_lock(this));
    geometry_.swap(g);  // the old one, if any, goes after the lock
}

namespace {

// Point tests a face answers by scanning its rings before it files them.
constexpr std::uint32_t kScansBeforeIndex = 8;

}  // namespace

FaceGeometry::FaceGeometry(Below<TopologyKind::Face> v, FaceHandle f, std::uint64_t epoch_read)
    : epoch(epoch_read), face_(f) {
    Face::read_rings(v, f, rings);
    area = Face::area(rings);
    centre = Face::center_of_mass(rings);
    bounds = Ring::bounds(rings.distinct);
    normal = Face::normal(v, f, rings);
    if (normal) frame_ = Ring::PlaneFrame::make(centre, *normal);
    plane_ = Face::plane_tolerance(rings);
}

double FaceGeometry::perimeter(const TopologyStore& s) const {
    std::call_once(perimeter_once_, [&] { perimeter_ = Face::wires_length(s, Face::wires(s, face_)); });
    return perimeter_;
}

bool FaceGeometry::contains(Point3 p) const {
    if (!normal) return false;
    if (!indexed_.load(std::memory_order_acquire)) {
        if (point_tests_.fetch_add(1, std::memory_order_relaxed) < kScansBeforeIndex)
            return Face::rings_contain(frame_, rings, *normal, p);
        std::call_once(index_once_, [&] {
            std::vector<std::vector<Point3>> each(rings.size());
            for (std::size_t k = 0; k < rings.size(); ++k) each[k].assign(rings.ring(k).begin(), rings.ring(k).end());
            index_ = Ring::RingIndex(frame_, each);
            indexed_.store(true, std::memory_order_release);
        });
    }
    const double off = std::fabs(vec::dot(vec::sub(p, centre), *normal));
    if (off > 1e-10 && off > plane_.at(p)) return false;
    return index_.inside_first_and_no_other(frame_.map(p));
}

namespace Face {

double wires_length(const TopologyStore& s, const std::vector<WireHandle>& wires) {
    double sum = -0.0;
    for (WireHandle w : wires) sum += Wire::length(s, w);
    return sum;
}

double PlaneTolerance::at(Point3 p) const {
    const double m = Ring::magnitude(p);
    return Ring::plane_slack(m > magnitude ? m : magnitude, leverage);
}

PlaneTolerance plane_tolerance(const Rings& r) {
    if (r.points.empty()) return {};
    return {Ring::magnitude(r.distinct), Ring::normal_leverage(Ring::newell(r.ring(0)))};
}

bool rings_contain(const Ring::PlaneFrame& frame, const Rings& r, Point3 normal, Point3 p) {
    // The tolerance beyond 1e-10 is worked out only for a point beyond it.
    const double off = std::fabs(vec::dot(vec::sub(p, frame.origin), normal));
    if (off > 1e-10 && off > plane_tolerance(r).at(p)) return false;
    if (r.distinct.empty()) return false;
    const std::pair<double, double> q = frame.map(p);
    // Each ring on its own: inside the outline and in no hole.
    if (!Ring::contains(frame, r.ring(0), q)) return false;
    for (std::size_t i = 1; i < r.size(); ++i)
        if (Ring::contains(frame, r.ring(i), q)) return false;
    return true;
}

std::shared_ptr<const FaceGeometry> large_geometry(Below<TopologyKind::Face> v, FaceHandle f) {
    // Read before the records: a rewiring that starts or ends while they are
    // read leaves a different value, and the copy is not used again.
    const std::uint64_t epoch = v.store().geometry_epoch.load(std::memory_order_acquire);
    const FaceRecord& r = v.at(f);
    std::size_t corners = 0;
    Walk::face_wires(v, f, [&](WireHandle w) { corners += v.at(w).edges.size(); });
    if (corners < kCachedCorners) return nullptr;
    std::shared_ptr<const FaceGeometry> kept = r.geometry_cache.load();
    if (kept && kept->epoch == epoch) return kept;
    auto g = std::make_shared<const FaceGeometry>(v, f, epoch);
    // Readers may fill the cache under a shared view.
    r.geometry_cache.store(g);
    return g;
}

std::shared_ptr<const FaceGeometry> large_geometry(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    return large_geometry(v, f);
}

}  // namespace Face
}  // namespace vf

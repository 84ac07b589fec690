#include "topology/face_geometry.h"

#include "topology/wire.h"
#include "utilities/ring_geometry.h"

namespace vf::Face {

double wires_length(const TopologyStore& s, const std::vector<WireHandle>& wires) {
    double sum = -0.0;
    for (WireHandle w : wires) sum += Wire::length(s, w);
    return sum;
}

namespace {

FaceGeometry read_geometry(const TopologyStore& s, FaceHandle f, std::uint64_t epoch) {
    FaceGeometry g;
    g.epoch = epoch;
    g.rings = rings(s, f);
    g.area = area(g.rings);
    g.perimeter = wires_length(s, wires(s, f));
    g.centre = center_of_mass(g.rings);
    g.bounds = Ring::bounds(g.rings.distinct);
    g.normal = normal(s, f, g.rings);
    if (g.normal) {
        g.frame = Ring::PlaneFrame::make(g.centre, *g.normal);
        g.index = Ring::RingIndex(g.frame, g.rings.points);
    }
    return g;
}

}  // namespace

std::shared_ptr<const FaceGeometry> large_geometry(const TopologyStore& s, FaceHandle f) {
    // Read before the records: a rewiring that starts or ends while they are
    // read leaves a different value, and the copy is not used again.
    const std::uint64_t epoch = s.geometry_epoch.load(std::memory_order_acquire);
    std::size_t corners = 0;
    {
        ReadGuard face_guard(s.faces.lock);
        const FaceRecord& r = s.faces.at(f);
        if (r.geometry_cache && r.geometry_cache->epoch == epoch) return r.geometry_cache;
        ReadGuard wire_guard(s.wires.lock);
        corners = s.wires.at(r.outer_wire).edges.size();
        for (WireHandle w : r.inner_wires) corners += s.wires.at(w).edges.size();
    }
    if (corners < kCachedCorners) return nullptr;
    auto g = std::make_shared<const FaceGeometry>(read_geometry(s, f, epoch));
    // The store is shared by readers; caches are the fields they fill.
    write_record(const_cast<TopologyStore&>(s), f, [&](FaceRecord& r) {
        r.geometry_cache = g;
        return 0;
    });
    return g;
}

}  // namespace vf::Face

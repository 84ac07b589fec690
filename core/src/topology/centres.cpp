/*
 * Picks a centre for a handle of any kind by sending it to the routine for that kind, with a plain
 * vertex mean beside it. Only the cell complex is worked out here, as a volume-weighted mean over
 * its cells.
 */
#include "topology/centres.h"

#include <optional>

#include "geometry/ring_geometry.h"
#include "geometry/weighted_mean.h"
#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/navigation.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/vec3.h"

namespace vf::Centres {
namespace {

Point3 weighted_cell_centre(const TopologyStore& s, CellComplexHandle cc) {
    std::optional<WeightedMean> centre;
    for (CellHandle c : CellComplex::cells(s, cc)) {
        const double v = Cell::volume(s, c);
        const Point3 p = Shell::center_of_mass(s, Cell::outer_shell(s, c));
        // Relative to the first cell's centre, so that a complex far from the
        // origin keeps its digits.
        if (!centre) centre.emplace(p);
        // The first cell is added as well, since emplace only sets the reference point. Volumes 1
        // and 3 with centres at x = 0 and x = 4 give x = 3.
        centre->add(p, v);
    }
    return centre ? centre->result() : Point3{};
}

}  // namespace

Point3 center_of_mass(const TopologyStore& s, AnyHandle h) {
    using K = TopologyKind;
    switch (h.kind) {
        case K::Vertex: return Vertex::point(s, h.as<K::Vertex>());
        case K::Edge: return Edge::midpoint(s, h.as<K::Edge>());
        case K::Wire: return Wire::center_of_mass(s, h.as<K::Wire>());
        case K::Face: return Face::center_of_mass(s, h.as<K::Face>());
        case K::Shell: return Shell::center_of_mass(s, h.as<K::Shell>());
        // Inner shells do not shift a cell's centre.
        case K::Cell: return Shell::center_of_mass(s, Cell::outer_shell(s, h.as<K::Cell>()));
        case K::CellComplex: return weighted_cell_centre(s, h.as<K::CellComplex>());
        case K::Cluster: return Cluster::center_of_mass(s, h.as<K::Cluster>());
    }
    // Reached only by a kind value outside the cases above, as each of them returns.
    throw KernelError("unknown topology kind");
}

Point3 centroid(const TopologyStore& s, AnyHandle h) {
    return Ring::mean(Vertex::points(s, Navigate::vertices(s, h)));
}

}  // namespace vf::Centres

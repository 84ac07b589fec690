#pragma once

#include <optional>
#include <vector>

#include "geometry/weighted_mean.h"
#include "topology/face.h"
#include "topology/store.h"
#include "topology/views.h"

namespace vf::Shell {

// Closed by ShellSides::closed: every edge of its faces (counted over
// Face::edges, repeats kept) used exactly twice, or the faces at its vertex
// pair making two; an empty list counts as closed.
ShellHandle by_faces(TopologyStore& s, std::vector<FaceHandle> faces);

bool is_closed(const TopologyStore& s, ShellHandle sh);
std::vector<FaceHandle> faces(const TopologyStore& s, ShellHandle sh);
std::vector<WireHandle> wires(const TopologyStore& s, ShellHandle sh);
std::vector<EdgeHandle> edges(const TopologyStore& s, ShellHandle sh);
std::vector<VertexHandle> vertices(const TopologyStore& s, ShellHandle sh);
std::vector<CellHandle> cells(const TopologyStore& s, ShellHandle sh);

// Measures.
// Face areas in stored order (repeats count again), summed from -0.0.
double area(const TopologyStore& s, ShellHandle sh);
// Area-weighted mean of the face centres, summed relative to the first vertex
// of the shell (below), so that a shell far from the origin keeps its digits.
Point3 center_of_mass(const TopologyStore& s, ShellHandle sh);
// The same under the caller's view, each face read into `scratch`.
Point3 center_of_mass(Below<TopologyKind::Shell> v, ShellHandle sh, Face::Rings& scratch);
// That sum, face by face in the shell's order: each face's area, centre and
// first vertex (none for a face without vertices, which has no area to add).
class FaceCentres {
public:
    void add(const std::optional<Point3>& first_vertex, Point3 centre, double area) {
        if (!mean_) {
            if (!first_vertex) return;
            mean_.emplace(*first_vertex);
        }
        mean_->add(centre, area);
    }
    // (0, 0, 0) when the areas add up to no more than 1e-10.
    Point3 result() const { return mean_ ? mean_->result() : Point3{}; }

private:
    std::optional<WeightedMean> mean_;
};
// Volume enclosed by a closed shell, never negative; +0.0 for an open shell.
double volume(const TopologyStore& s, ShellHandle sh);

}  // namespace vf::Shell

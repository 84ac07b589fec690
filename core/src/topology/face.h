#pragma once

#include <optional>
#include <span>
#include <vector>

#include "topology/store.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "utilities/vec3.h"

namespace vf::Face {

// A face without holes on the closed wire through the vertices.
FaceHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices);
FaceHandle flip(TopologyStore& s, FaceHandle f);
// A new face over f's outer wire whose holes are f's holes followed by `holes`.
FaceHandle add_internal_boundaries(TopologyStore& s, FaceHandle f, const std::vector<WireHandle>& holes);

WireHandle outer_wire(const TopologyStore& s, FaceHandle f);
std::vector<WireHandle> wires(const TopologyStore& s, FaceHandle f);  // outer first
std::vector<WireHandle> internal_boundaries(const TopologyStore& s, FaceHandle f);
std::vector<EdgeHandle> edges(const TopologyStore& s, FaceHandle f);  // repeats kept
std::vector<VertexHandle> vertices(const TopologyStore& s, FaceHandle f);
std::vector<ShellHandle> shells(const TopologyStore& s, FaceHandle f);
std::vector<CellHandle> cells(const TopologyStore& s, FaceHandle f);

// edges() with each edge once, first occurrence kept.
std::vector<EdgeHandle> distinct_edges(const TopologyStore& s, FaceHandle f);
// Every other face that shares an edge with f, once each, in order of discovery
// over f's edges and each edge's faces.
std::vector<FaceHandle> adjacent_faces(const TopologyStore& s, FaceHandle f);
// The edges of both faces, in the iteration order of the smaller face's edge set
// (a's when both are the same size): fixed for the same inputs, not edge order.
std::vector<EdgeHandle> shared_edges(const TopologyStore& s, FaceHandle a, FaceHandle b);
// Measures.
// A face's rings as its wires walk them (Wire::vertices, outer first), with
// the corners' coordinates, flat; and its distinct vertices (Face::vertices)
// with their coordinates. Read once, under one view, into room the caller
// keeps from face to face, so that shell and cell measures visit each
// face's records once and allocate nothing per face.
struct Rings {
    std::vector<VertexHandle> vertices;   // per corner
    std::vector<Point3> points;           // per corner
    std::vector<std::uint32_t> ring_end;  // per ring, into the corners
    std::vector<std::uint8_t> closed;     // per ring
    std::vector<VertexHandle> distinct_vertices;
    std::vector<Point3> distinct;  // their coordinates
    Walk::Distinct<VertexHandle> seen;  // room for finding them

    std::size_t size() const noexcept { return ring_end.size(); }
    std::uint32_t begin(std::size_t k) const noexcept { return k == 0 ? 0 : ring_end[k - 1]; }
    std::span<const Point3> ring(std::size_t k) const noexcept {
        return {points.data() + begin(k), points.data() + ring_end[k]};
    }
    std::span<Point3> ring(std::size_t k) noexcept { return {points.data() + begin(k), points.data() + ring_end[k]}; }
    std::span<const VertexHandle> ring_vertices(std::size_t k) const noexcept {
        return {vertices.data() + begin(k), vertices.data() + ring_end[k]};
    }
    bool ring_closed(std::size_t k) const noexcept { return closed[k] != 0; }
};
// Reads the face's rings into `out`, whose room is reused.
void read_rings(Below<TopologyKind::Face> v, FaceHandle f, Rings& out);
Rings rings(const TopologyStore& s, FaceHandle f);
double area(const Rings& r);
Point3 center_of_mass(const Rings& r);
// The cached normal, else the one of the outer ring of `r`, then cached.
std::optional<Point3> normal(Below<TopologyKind::Face> v, FaceHandle f, const Rings& r);
std::optional<Point3> normal(const TopologyStore& s, FaceHandle f, const Rings& r);
// The outer wire's normal under the caller's view, cached once present.
std::optional<Point3> normal(Below<TopologyKind::Face> v, FaceHandle f);
// Measures of a face under the caller's view, its rings read into `scratch`.
double area(Below<TopologyKind::Face> v, FaceHandle f, Rings& scratch);
Point3 center_of_mass(Below<TopologyKind::Face> v, FaceHandle f, Rings& scratch);

// The outer wire's normal, cached in the record once present.
std::optional<Point3> normal(const TopologyStore& s, FaceHandle f);
// Outer wire area minus the hole areas (not clamped).
double area(const TopologyStore& s, FaceHandle f);
Point3 center_of_mass(const TopologyStore& s, FaceHandle f);
BoundingBox bounding_box(const TopologyStore& s, FaceHandle f);
// In the face's plane (within 1e-10), inside the outer ring and in no hole.
bool contains_point(const TopologyStore& s, FaceHandle f, Point3 p);

}  // namespace vf::Face

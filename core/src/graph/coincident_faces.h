// Which cells of a complex touch across a face: two faces count as coincident
// when their boxes are flat on the same axis, lie in planes within the
// tolerance and overlap by more than the tolerance on the other two axes.
// Pairs are found through a hash of face boxes, never by comparing every face
// with every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "utilities/point3.h"

namespace vf::graph {

// A face's box: NaN coordinates are ignored; a face without coordinates has
// lo = 1.7976931348623157e308 and hi = -1.7976931348623157e308 on every axis.
struct FaceBox {
    double lo[3];
    double hi[3];
};

FaceBox face_box(const std::vector<Point3>& points) noexcept;

// The flat axis: x when the x extent is below 0.001, else y when the y extent
// is, else z (the z extent is never looked at).
int flat_axis(const FaceBox& b) noexcept;

bool coincident(const FaceBox& a, const FaceBox& b, double tolerance) noexcept;

// `cell_faces` lists, per cell position, the faces of that cell as indices into
// `boxes`. Returns every pair of cell positions (i < j) with a face of cell i
// coincident with a face of cell j (a face both cells hold counts, when it is
// coincident with itself), in ascending order. More than `limit` pairs is
// refused with a KernelError.
std::vector<std::pair<std::uint32_t, std::uint32_t>> coincident_cells(
    const std::vector<FaceBox>& boxes, const std::vector<std::vector<std::uint32_t>>& cell_faces, double tolerance,
    std::size_t limit);

}  // namespace vf::graph

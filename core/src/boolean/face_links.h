// How the welded faces of a Boolean result hang together: the corners of
// faces that meet along an edge are joined at both ends of the edge, and so
// are the faces. An edge walked by two faces joins those two; an edge walked
// by more (solids touching along it) pairs each face with its neighbour
// around the edge across the solid between them. Corners of one point left
// apart become vertices of their own.
#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

#include "boolean/welding.h"

namespace vf::Boolean {

class UnionFind {
public:
    explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
    std::uint32_t find(std::uint32_t x) {
        while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
        return x;
    }
    void unite(std::uint32_t a, std::uint32_t b) { parent_[find(a)] = find(b); }

private:
    std::vector<std::uint32_t> parent_;
};

struct Links {
    std::vector<std::uint32_t> corner_start;  // per face, one more at the end
    UnionFind corners;
    UnionFind faces;
};

Links link_faces(const WeldedFaces& w);

}  // namespace vf::Boolean

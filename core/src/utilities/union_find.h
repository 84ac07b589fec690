// A union-find forest over the elements 0 .. n-1, for one thread: union by
// rank with path halving, so no tree grows deep and no walk recurses. Callers
// read only which elements share a root, never which root it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace vf {

class UnionFind {
public:
    // A forest of n single-element trees.
    explicit UnionFind(std::size_t n) : parent_(n), rank_(n, 0) {
        std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
    }

    // The root of x's tree (x below n); the walk halves the path it takes.
    std::uint32_t find(std::uint32_t x) noexcept {
        while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
        return x;
    }

    // The number of links from x (below n) up to its root, counted without
    // halving the path: what a find walks, for checks of the depth bound.
    std::uint32_t depth(std::uint32_t x) const noexcept {
        std::uint32_t links = 0;
        for (; parent_[x] != x; x = parent_[x]) ++links;
        return links;
    }

    // Joins the trees of a and b by rank: the lower-ranked root goes under
    // the other; on equal ranks b's root goes under a's, whose rank grows by
    // one (a rank stays below 32, the depth bound of n < 2^32 elements).
    void unite(std::uint32_t a, std::uint32_t b) noexcept {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (rank_[a] < rank_[b]) {
            parent_[a] = b;
        } else {
            parent_[b] = a;
            if (rank_[a] == rank_[b]) ++rank_[a];
        }
    }

private:
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint8_t> rank_;
};

}  // namespace vf

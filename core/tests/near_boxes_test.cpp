// Boxes of two lists near each other, found on one grid: the same as
// comparing every pair.
#include <gtest/gtest.h>

#include <random>

#include "boolean/near_boxes.h"
#include "boolean/polygon_piece.h"

namespace vf {
namespace {

struct Lists {
    std::vector<BoundingBox> a, b;
};

BoundingBox box(Point3 lo, Point3 size) { return {lo.x, lo.y, lo.z, lo.x + size.x, lo.y + size.y, lo.z + size.z}; }

// Small boxes scattered at random, a few long ones over many cells, and
// pairs that touch or stand just under and just over 1e-9 apart.
Lists scattered(unsigned seed, int large) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(0.0, 10.0), side(0.01, 0.3);
    Lists l;
    for (int i = 0; i < 400; ++i) {
        l.a.push_back(box({at(rng), at(rng), at(rng)}, {side(rng), side(rng), side(rng)}));
        l.b.push_back(box({at(rng), at(rng), at(rng)}, {side(rng), side(rng), side(rng)}));
    }
    for (int i = 0; i < large; ++i) l.b.push_back(box({0, at(rng), at(rng)}, {10, 0.05, 0.05}));
    l.a.push_back(box({20, 0, 0}, {1, 1, 1}));
    l.b.push_back(box({21 + 0.9e-9, 0, 0}, {1, 1, 1}));  // within 1e-9: near
    l.a.push_back(box({30, 0, 0}, {1, 1, 1}));
    l.b.push_back(box({31 + 2e-9, 0, 0}, {1, 1, 1}));  // beyond: apart
    l.a.push_back(box({31 + 2.5e-9, 0.5, 0.5}, {0.1, 0.1, 0.1}));  // beside the near pair's a, not near b
    return l;
}

class NearBoxes : public ::testing::TestWithParam<int> {};

TEST_P(NearBoxes, AsEveryPairCompared) {
    const Lists l = scattered(7 + GetParam(), GetParam());
    const Boolean::NearBoxes got = Boolean::near_boxes(l.a, l.b);
    std::vector<std::uint8_t> a(l.a.size()), b(l.b.size()), beside_a(l.a.size()), beside_b(l.b.size());
    for (std::size_t i = 0; i < l.a.size(); ++i)
        for (std::size_t j = 0; j < l.b.size(); ++j)
            if (Bsp::boxes_meet(l.a[i], l.b[j])) a[i] = b[j] = 1;
    auto beside = [](const std::vector<BoundingBox>& list, const std::vector<std::uint8_t>& near,
                     std::vector<std::uint8_t>& out) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = 0; j < list.size(); ++j)
                if (i != j && near[j] && Bsp::boxes_meet(list[i], list[j])) out[i] = 1;
    };
    beside(l.a, a, beside_a);
    beside(l.b, b, beside_b);
    EXPECT_EQ(got.a, a);
    EXPECT_EQ(got.b, b);
    EXPECT_EQ(got.beside_a, beside_a);
    EXPECT_EQ(got.beside_b, beside_b);
    EXPECT_TRUE(a[400] && !a[401]);
}

INSTANTIATE_TEST_SUITE_P(Large, NearBoxes, ::testing::Values(0, 3, 40));

}  // namespace
}  // namespace vf

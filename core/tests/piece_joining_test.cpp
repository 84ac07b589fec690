// Pieces of one face joined again, and the straight corners cuts leave on
// outlines dropped from both faces along them.
#include <gtest/gtest.h>

#include <algorithm>

#include "boolean/piece_joining.h"

namespace vf {
namespace {

using Ring = std::vector<std::uint32_t>;

// Rotated so that the smallest point comes first: rings compared as cycles.
Ring from_smallest(Ring r) {
    std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
    return r;
}

// A strip of unit squares along x, points 0..n on y = 0 and n+1..2n+1 on y = 1.
TEST(PieceJoining, ManyPiecesOfOneFaceJoinIntoOneOutline) {
    constexpr std::uint32_t n = 150;  // more than any group size once left unjoined
    std::vector<std::vector<std::uint32_t>> faces;
    for (std::uint32_t i = 0; i < n; ++i) faces.push_back({i, i + 1, n + 2 + i, n + 1 + i});
    faces.push_back({1000, 1001, 1002});  // another face's piece stays apart
    std::vector<std::uint32_t> source(n, 7);
    source.push_back(8);
    const std::vector<std::uint32_t> kept = Boolean::join_pieces(faces, source, std::vector<std::uint8_t>(9, 1));
    ASSERT_EQ(kept, (std::vector<std::uint32_t>{0, n}));
    ASSERT_EQ(faces.size(), 2u);
    Ring outline;
    for (std::uint32_t i = 0; i <= n; ++i) outline.push_back(i);
    for (std::uint32_t i = 2 * n + 1; i > n; --i) outline.push_back(i);
    EXPECT_EQ(from_smallest(faces[0]), outline);
    EXPECT_EQ(faces[1], (Ring{1000, 1001, 1002}));
}

Boolean::WeldedFaces welded(std::vector<Point3> points, std::vector<std::vector<std::uint32_t>> faces,
                            std::vector<std::uint32_t> uncut = {}) {
    Boolean::WeldedFaces w;
    w.points = std::move(points);
    w.faces = std::move(faces);
    w.uncut_corner.assign(w.points.size(), 0);
    for (std::uint32_t p : uncut) w.uncut_corner[p] = 1;
    w.normal.assign(w.faces.size(), Point3{0, 0, 1});
    w.all_kept.assign(w.faces.size(), 1);
    w.unchanged.assign(w.faces.size(), 1);
    return w;
}

// Two squares side by side over points 0..5, the shared side x = 1 carrying
// the cut corners 6 and 7 (straight) and 8 (off the side by far more than the
// weld distance).
const std::vector<Point3> kTwoSquares = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0},
                                         {1, 0.25, 0}, {1, 0.5, 0}, {1.001, 0.75, 0}};

TEST(StraightCorners, AreDroppedFromBothFacesAlongThem) {
    Boolean::WeldedFaces w = welded(kTwoSquares, {{0, 1, 6, 7, 4, 5}, {1, 2, 3, 4, 7, 6}});
    Boolean::drop_straight_corners(w);
    EXPECT_EQ(w.faces[0], (Ring{0, 1, 4, 5}));
    EXPECT_EQ(w.faces[1], (Ring{1, 2, 3, 4}));
}

TEST(StraightCorners, StayWhereAFaceNeedsThem) {
    // 6 is a corner of a polygon that came through uncut; 8 is not straight;
    // 7 is also a corner of a third face.
    Boolean::WeldedFaces w = welded(kTwoSquares, {{0, 1, 6, 7, 8, 4, 5}, {1, 2, 3, 4, 8, 7, 6}, {7, 9, 10}}, {6});
    w.points.push_back({3, 3, 0}), w.points.push_back({3, 4, 0}), w.uncut_corner.resize(11, 0);
    const auto before = w.faces;
    Boolean::drop_straight_corners(w);
    EXPECT_EQ(w.faces, before);
}

// Two faces at a right angle along the line x = 0, y = 0 from z = 0 to 1,
// whose shared path turns at a corner 2e-9 off it, beyond its far end (two
// computations of one crossing, each put into the other's edges). Even as a
// corner of an input face it goes, once the welding changed one of the
// faces: the two faces' meshes would both cut it off along one chord.
// Between faces in one plane such a corner is a corner.
TEST(StraightCorners, ABendWhereTwoFacesAtAnAngleMeetAloneGoes) {
    const std::vector<Point3> points = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0},
                                        {1e-9, 1e-9, 1 + 1e-9}, {1, 0, 1}, {0, 1, 1}};
    const std::vector<std::vector<std::uint32_t>> faces = {{0, 2, 5, 1, 4}, {0, 4, 1, 6, 3}};
    Boolean::WeldedFaces w = welded(points, faces, {4});
    w.normal = {{0, -1, 0}, {-1, 0, 0}};
    Boolean::WeldedFaces as_they_came = w;
    Boolean::drop_straight_corners(as_they_came);  // both faces came so: the bend is theirs
    EXPECT_EQ(as_they_came.faces, faces);
    w.unchanged[1] = 0;  // the welding put a corner into one of them
    Boolean::drop_straight_corners(w);
    EXPECT_EQ(w.faces[0], (Ring{0, 2, 5, 1}));
    EXPECT_EQ(w.faces[1], (Ring{0, 1, 6, 3}));
    EXPECT_EQ(w.all_kept, (std::vector<std::uint8_t>{0, 0}));  // neither is its input face now
    EXPECT_EQ(w.unchanged, (std::vector<std::uint8_t>{0, 0}));
    Boolean::WeldedFaces flat = welded(points, faces, {4});
    flat.unchanged[1] = 0;
    Boolean::drop_straight_corners(flat);
    EXPECT_EQ(flat.faces, faces);
}

TEST(StraightCorners, ASlitToAHoleMovesToTheCornerBefore) {
    // The right face runs round a hole (9, 10, 11) through a slit from 7.
    std::vector<Point3> points = kTwoSquares;
    for (Point3 p : {Point3{1.5, 0.4, 0}, Point3{1.6, 0.6, 0}, Point3{1.4, 0.6, 0}}) points.push_back(p);
    Boolean::WeldedFaces w = welded(points, {{0, 1, 7, 4, 5}, {1, 2, 3, 4, 7, 9, 11, 10, 9, 7}});
    Boolean::drop_straight_corners(w);
    EXPECT_EQ(w.faces[0], (Ring{0, 1, 4, 5}));
    EXPECT_EQ(w.faces[1], (Ring{1, 2, 3, 4, 9, 11, 10, 9, 4}));
}

}  // namespace
}  // namespace vf

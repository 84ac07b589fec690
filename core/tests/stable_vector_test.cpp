// Table storage: records never move, indices cross chunk boundaries correctly,
// clearing destroys records and keeps the room.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "utilities/stable_vector.h"

namespace {

TEST(StableVector, RecordsStayInPlaceAcrossChunks) {
    vf::StableVector<std::vector<int>> v;
    std::vector<const std::vector<int>*> where;
    for (int i = 0; i < 5000; ++i) {
        // Each address is noted right after its append, so growth that moved earlier records would
        // show in the second loop.
        v.emplace_back().push_back(i);
        where.push_back(&v[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(v.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(&v[static_cast<std::size_t>(i)], where[static_cast<std::size_t>(i)]);
        EXPECT_EQ(v[static_cast<std::size_t>(i)].front(), i);
    }
    EXPECT_GE(v.capacity(), 5000u);
    // Spare room is bounded too: 5000 records must leave capacity below 10064.
    EXPECT_LT(v.capacity(), 2 * 5000u + 64);
}

TEST(StableVector, ClearDestroysRecordsAndKeepsRoom) {
    auto token = std::make_shared<int>(7);
    vf::StableVector<std::shared_ptr<int>> v;
    for (int i = 0; i < 300; ++i) v.emplace_back() = token;
    // 300 stored copies plus token itself.
    EXPECT_EQ(token.use_count(), 301);
    std::size_t room = v.capacity();
    v.clear();
    // Only token's own reference is left, so clear must have run the destructors, not just reset
    // the size.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), room);
    // One more than the kept room, so reserve has to grow.
    v.reserve(room + 1);
    EXPECT_GT(v.capacity(), room);
}

}  // namespace

// Dictionaries: the fixed-order map and its deep copies.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <type_traits>

#include "dictionary/dictionary.h"
#include "dictionary_samples.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Drives dictionaries through sets, removals, merges and clones, then reads back sizes, looked-up
// values and iteration order. The order in which entries are listed counts as part of the
// contract, so many checks take keys_of before and after an operation and compare the two lists.
// Most inputs come from numbered, where key i holds the integer i. Every test builds its own
// dictionaries, so the tests share no state and can run in any order.
static_assert(std::is_nothrow_move_constructible_v<Dictionary>);
static_assert(sizeof(Dictionary) == sizeof(void*), "a record's empty dictionary is one pointer");
static_assert(std::is_nothrow_move_assignable_v<Dictionary>);
static_assert(std::is_nothrow_move_constructible_v<DictionaryValue>);

TEST(DictionaryMap, SetReplacesInPlaceAndRemoveOfAbsentKeyChangesNothing) {
    Dictionary d = numbered(20);
    const std::vector<std::string> before = keys_of(d);
    // key7 is already present, so only its value changes, from the integer 7 to a string; the size
    // stays 20 and no key moves.
    d.set("key7", DictionaryValue("seven"));
    EXPECT_EQ(d.size(), 20u);
    EXPECT_EQ(keys_of(d), before);
    EXPECT_EQ(d.find("key7")->as_string(), "seven");
    EXPECT_FALSE(d.remove("absent"));
    EXPECT_EQ(keys_of(d), before);
    EXPECT_EQ(d.find("absent"), nullptr);
    EXPECT_EQ(Dictionary().find("x"), nullptr);
    EXPECT_FALSE(Dictionary().remove("x"));
}

TEST(DictionaryMap, EmptyKeyAndKeysDifferingOnlyInCaseAreDistinct) {
    Dictionary d;
    d.set("", DictionaryValue(1));
    d.set("A", DictionaryValue(2));
    d.set("a", DictionaryValue(3));
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(d.find("")->as_int(), 1);
    EXPECT_EQ(d.find("A")->as_int(), 2);
    EXPECT_EQ(d.find("a")->as_int(), 3);
}

// Random sets and removals against std::map: removal shifts later members of a
// probe run back, and every key must stay findable.
TEST(DictionaryMap, RandomOperationsAgreeWithAReferenceMap) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    Dictionary d;
    std::map<std::string, std::int64_t> ref;
    for (int step = 0; step < 20000; ++step) {
        // Only 300 keys exist for 20000 steps, so sets often replace and removals often hit a
        // present key.
        std::string key = std::to_string(rng() % 300);
        key.insert(0, 1, 'k');
        if (rng() % 3 == 0) {
            // erase returns 0 or 1, so the result of remove is checked for absent keys too.
            EXPECT_EQ(d.remove(key), ref.erase(key) == 1);
        } else {
            std::int64_t v = rng();
            d.set(key, DictionaryValue(v));
            ref[key] = v;
        }
        // Stops at the first step where the sizes part, before later steps bury the cause.
        ASSERT_EQ(d.size(), ref.size());
    }
    for (const auto& [k, v] : ref) {
        const DictionaryValue* got = d.find(k);
        ASSERT_NE(got, nullptr) << k;
        EXPECT_EQ(got->as_int(), v);
    }
    // The opposite direction: at throws for a key the map lacks, and the count exposes an entry
    // listed twice or skipped.
    std::size_t listed = 0;
    for (const auto& e : d) {
        EXPECT_EQ(ref.at(e.key), e.value.as_int());
        ++listed;
    }
    EXPECT_EQ(listed, ref.size());
}

TEST(DictionaryMap, OrderIsFixedByTheOperationsAndIsNeitherSortedNorInsertionOrder) {
    Dictionary a = numbered(50), b = numbered(50);
    EXPECT_EQ(keys_of(a), keys_of(b));
    std::vector<std::string> inserted;
    for (int i = 0; i < 50; ++i) inserted.push_back("key" + std::to_string(i));
    std::vector<std::string> sorted = inserted;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(keys_of(a), inserted);
    EXPECT_NE(keys_of(a), sorted);
    // The fixed seed: these hashes are the same in every process and on every
    // machine (short keys, one word, a word and a tail).
    EXPECT_EQ(dictionary_key_hash(""), 0x2cb0f69f4abea221ull);
    EXPECT_EQ(dictionary_key_hash("key0"), 0x22df6cbcc008bfcaull);
    EXPECT_EQ(dictionary_key_hash("key1"), 0xb451838827768e16ull);
    EXPECT_EQ(dictionary_key_hash("a key of 17 bytes"), 0x7c83f150fc3b6c17ull);
    // And so is the order after a fixed run of sets and removals, growth of
    // the table and keys set again included.
    Dictionary d = numbered(12);
    // Twelve keys less three, plus x and the returning key3, leave eleven. key3 is inserted
    // afresh, so it need not regain its old place.
    for (const char* gone : {"key3", "key7", "key10"}) EXPECT_TRUE(d.remove(gone));
    d.set("x", DictionaryValue(1));
    d.set("key3", DictionaryValue(3));
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"key4", "key3", "key11", "key1", "key5", "key6", "key9", "key0",
                                                    "key2", "x", "key8"}));
}

TEST(DictionaryMap, CloneKeepsOrderAndIsDeep) {
    Dictionary inner;
    inner.set("x", DictionaryValue(1));
    Dictionary src = numbered(30);
    // The same inner goes in twice, inside a list and directly, so the clone has to copy through
    // both kinds of container.
    src.set("list", DictionaryValue(DictionaryValue::List{DictionaryValue(1), DictionaryValue(inner)}));
    src.set("dict", DictionaryValue(inner));
    Dictionary copy = src.clone();
    EXPECT_EQ(keys_of(copy), keys_of(src));
    EXPECT_EQ(copy, src);
    // Writes to the copy at three places: a dictionary within a list, a nested dictionary and a
    // top-level key. The source must still show 1, one entry and 3.
    copy.find("list")->as_list()[1].as_dict().set("x", DictionaryValue(2));
    copy.find("dict")->as_dict().set("y", DictionaryValue(3));
    copy.set("key3", DictionaryValue());
    EXPECT_EQ(src.find("list")->as_list()[1].as_dict().find("x")->as_int(), 1);
    EXPECT_EQ(src.find("dict")->as_dict().size(), 1u);
    EXPECT_EQ(src.find("key3")->as_int(), 3);
}

TEST(DictionaryMap, MergeTakesTheOtherValuesAndKeepsPlaces) {
    Dictionary a, b;
    a.set("x", DictionaryValue(1));
    a.set("y", DictionaryValue(2));
    b.set("y", DictionaryValue(3));
    b.set("z", DictionaryValue(4));
    const std::vector<std::string> a_keys = keys_of(a);
    // x is only in a, z only in b, and y in both, where the value from b wins: 3 replaces 2.
    a.merge(b);
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.find("y")->as_int(), 3);
    EXPECT_EQ(a.find("z")->as_int(), 4);
    EXPECT_EQ(b.size(), 2u);
    std::vector<std::string> now = keys_of(a);
    // x and y keep their relative order.
    EXPECT_LT(std::find(now.begin(), now.end(), a_keys[0]), std::find(now.begin(), now.end(), a_keys[1]));
}

TEST(DictionaryMap, ValueDepthCountsContainerLevels) {
    DictionaryValue v(7);
    EXPECT_EQ(value_depth(v), 0);
    // Each pass wraps the value in one more list, so 7 ends as [[[7]]] with depth 3; the
    // dictionary put around it below makes 4.
    for (int i = 0; i < 3; ++i) v = DictionaryValue(DictionaryValue::List{std::move(v)});
    EXPECT_EQ(value_depth(v), 3);
    Dictionary d;
    d.set("a", std::move(v));
    EXPECT_EQ(value_depth(DictionaryValue(std::move(d))), 4);
}

}  // namespace

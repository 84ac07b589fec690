// Record dictionaries under the store's handle checks.
#include <gtest/gtest.h>

#include <thread>

#include "dictionary_samples.h"
#include "topology/record_dictionary.h"
#include "topology/wire.h"

using namespace vf;
using namespace vf::testing;

namespace {

TEST(RecordDictionary, SetGetReplaceOnRecordsOfAnyKind) {
    TopologyStore s;
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    WireHandle w = Wire::by_vertices(s, {a, b}, false);
    ShellHandle sh = s.add_shell({}, true);
    ClusterHandle c = s.add_cluster({AnyHandle(a), AnyHandle(w)});

    EXPECT_TRUE(get_dictionary(s, a).empty());
    EXPECT_FALSE(get_dictionary_value(s, a, "k").has_value());
    set_dictionary_value(s, a, "k", DictionaryValue(1));
    // Setting a key that is already there overwrites it, so the dictionary still has one entry and
    // "k" reads 2, not 1.
    set_dictionary_value(s, a, "k", DictionaryValue(2));
    EXPECT_EQ(get_dictionary(s, a).size(), 1u);
    EXPECT_EQ(*get_dictionary_value(s, a, "k"), DictionaryValue(2));
    // Vertex b shares a wire with a, yet must not see a's entry: a dictionary belongs to one
    // record.
    EXPECT_TRUE(get_dictionary(s, b).empty());

    Dictionary given = numbered(5);
    replace_dictionary(s, AnyHandle(c), given);
    EXPECT_EQ(keys_of(get_dictionary(s, AnyHandle(c))), keys_of(given));
    // Replacing drops what was there before, so an empty dictionary removes the five entries just
    // written.
    replace_dictionary(s, c, Dictionary());
    EXPECT_TRUE(get_dictionary(s, c).empty());

    set_dictionary_value(s, sh, "name", DictionaryValue("s"));
    EXPECT_EQ(Shell::get_dictionary(s, sh).find("name")->as_string(), "s");
    EXPECT_EQ(get_dictionary(s, AnyHandle(sh)), Shell::get_dictionary(s, sh));
}

TEST(RecordDictionary, WritersOnOneRecordAreSerialised) {
    TopologyStore s;
    VertexHandle v = s.add_vertex(0, 0, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Since i stays below 1000, no two threads share a key; thread 5 at i = 299 writes
                // "5299", the key looked up after the joins.
                std::string key = std::to_string(t * 1000 + i);
                set_dictionary_value(s, v, key, DictionaryValue(i));
                (void)get_dictionary(s, v);
            }
        });
    for (auto& th : threads) th.join();
    Dictionary d = get_dictionary(s, v);
    // An update lost between two writers would leave fewer than 2400 entries.
    EXPECT_EQ(d.size(), 8u * 300u);
    EXPECT_EQ(d.find("5299")->as_int(), 299);
}

TEST(RecordDictionary, StaleHandlesAreRefusedAndChangeNothing) {
    TopologyStore s;
    VertexHandle old = s.add_vertex(0, 0, 0);
    s.clear();
    VertexHandle fresh = s.add_vertex(0, 0, 0);  // same index, new identifier
    // Both handles must share an index, or the refusals below would not show that the identifier
    // is what tells them apart.
    ASSERT_EQ(old.index, fresh.index);
    EXPECT_THROW(get_dictionary(s, old), StaleHandleError);
    EXPECT_THROW(get_dictionary_value(s, old, "k"), StaleHandleError);
    EXPECT_THROW(set_dictionary_value(s, old, "k", DictionaryValue(1)), StaleHandleError);
    EXPECT_THROW(replace_dictionary(s, AnyHandle(old), numbered(2)), StaleHandleError);
    // No edge was ever added to this store, so even a current vertex identifier must not pass as
    // an edge handle.
    EXPECT_THROW(get_dictionary(s, EdgeHandle{fresh.id, 9}), StaleHandleError);
    // The refused set and replace aimed at the index fresh now occupies, so an entry here would
    // mean one wrote before throwing.
    EXPECT_TRUE(get_dictionary(s, fresh).empty());
}

}  // namespace

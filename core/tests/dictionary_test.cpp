// Dictionaries: the fixed-order map, deep copies, the JSON writer's number and
// string forms, the reader's values, refusals and nesting bound, and record
// dictionaries under the store's handle checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <type_traits>

#include "dictionary/dictionary.h"
#include "dictionary/dictionary_json.h"
#include "dictionary/record_dictionary.h"
#include "topology/wire.h"

using namespace vf;
using Tag = DictionaryValue::Tag;

namespace {

static_assert(std::is_nothrow_move_constructible_v<Dictionary>);
static_assert(sizeof(Dictionary) == sizeof(void*), "a record's empty dictionary is one pointer");
static_assert(std::is_nothrow_move_assignable_v<Dictionary>);
static_assert(std::is_nothrow_move_constructible_v<DictionaryValue>);

std::vector<std::string> keys_of(const Dictionary& d) {
    std::vector<std::string> out;
    for (const auto& e : d) out.push_back(e.key);
    return out;
}

Dictionary numbered(int n) {
    Dictionary d;
    for (int i = 0; i < n; ++i) d.set("key" + std::to_string(i), DictionaryValue(i));
    return d;
}

// ---- the map ---------------------------------------------------------------

TEST(DictionaryMap, SetReplacesInPlaceAndRemoveOfAbsentKeyChangesNothing) {
    Dictionary d = numbered(20);
    const std::vector<std::string> before = keys_of(d);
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
    std::mt19937 rng(12345);
    Dictionary d;
    std::map<std::string, std::int64_t> ref;
    for (int step = 0; step < 20000; ++step) {
        std::string key = std::to_string(rng() % 300);
        key.insert(0, 1, 'k');
        if (rng() % 3 == 0) {
            EXPECT_EQ(d.remove(key), ref.erase(key) == 1);
        } else {
            std::int64_t v = rng();
            d.set(key, DictionaryValue(v));
            ref[key] = v;
        }
        ASSERT_EQ(d.size(), ref.size());
    }
    for (const auto& [k, v] : ref) {
        const DictionaryValue* got = d.find(k);
        ASSERT_NE(got, nullptr) << k;
        EXPECT_EQ(got->as_int(), v);
    }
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
    // The fixed seed: these hashes are the same in every process and on every machine.
    EXPECT_EQ(dictionary_key_hash("key0"), dictionary_key_hash(std::string("key") + "0"));
    EXPECT_NE(dictionary_key_hash(""), 0u);
}

TEST(DictionaryMap, CloneKeepsOrderAndIsDeep) {
    Dictionary inner;
    inner.set("x", DictionaryValue(1));
    Dictionary src = numbered(30);
    src.set("list", DictionaryValue(DictionaryValue::List{DictionaryValue(1), DictionaryValue(inner)}));
    src.set("dict", DictionaryValue(inner));
    Dictionary copy = src.clone();
    EXPECT_EQ(keys_of(copy), keys_of(src));
    EXPECT_EQ(copy, src);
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
    for (int i = 0; i < 3; ++i) v = DictionaryValue(DictionaryValue::List{std::move(v)});
    EXPECT_EQ(value_depth(v), 3);
    Dictionary d;
    d.set("a", std::move(v));
    EXPECT_EQ(value_depth(DictionaryValue(std::move(d))), 4);
}

// ---- writer ----------------------------------------------------------------

struct FloatCase {
    double value;
    const char* text;
};

class JsonFloatForm : public ::testing::TestWithParam<FloatCase> {};

TEST_P(JsonFloatForm, WritesTheShortestRoundTripDigitsInItsNotation) {
    std::string out;
    Json::append_float(out, GetParam().value);
    EXPECT_EQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Floats, JsonFloatForm,
    ::testing::Values(FloatCase{1.0, "1.0"}, FloatCase{100.0, "100.0"}, FloatCase{1e15, "1000000000000000.0"},
                      FloatCase{1e16, "1e+16"}, FloatCase{1.5e16, "1.5e+16"}, FloatCase{0.1, "0.1"},
                      FloatCase{0.3, "0.3"}, FloatCase{2.0 / 3.0, "0.6666666666666666"},
                      FloatCase{0.000025, "0.000025"}, FloatCase{0.00001, "0.00001"}, FloatCase{1e-6, "1e-6"},
                      FloatCase{1.5e-7, "1.5e-7"}, FloatCase{123.456, "123.456"}, FloatCase{-1.5, "-1.5"},
                      FloatCase{0.0, "0.0"}, FloatCase{-0.0, "-0.0"},
                      FloatCase{1.2345678901234567e19, "1.2345678901234567e+19"},
                      FloatCase{9007199254740993.0, "9007199254740992.0"},
                      FloatCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                      FloatCase{std::numeric_limits<double>::denorm_min(), "5e-324"},
                      FloatCase{-2.5e-300, "-2.5e-300"},
                      FloatCase{std::numeric_limits<double>::quiet_NaN(), "null"},
                      FloatCase{std::numeric_limits<double>::infinity(), "null"},
                      FloatCase{-std::numeric_limits<double>::infinity(), "null"}));

TEST(JsonWriter, WritesEveryVariantCompactly) {
    Dictionary inner;
    inner.set("b", DictionaryValue());
    Dictionary d;
    d.set("a", DictionaryValue(DictionaryValue::List{DictionaryValue(1), DictionaryValue(std::move(inner)),
                                                     DictionaryValue(DictionaryValue::List{})}));
    EXPECT_EQ(write_json(d), "{\"a\":[1,{\"b\":null},[]]}");
    EXPECT_EQ(write_json(Dictionary()), "{}");

    std::string out;
    Json::append_value(out, DictionaryValue(std::numeric_limits<std::int64_t>::min()));
    out += ' ';
    Json::append_value(out, DictionaryValue(0));
    out += ' ';
    Json::append_value(out, DictionaryValue(true));
    out += ' ';
    Json::append_value(out, DictionaryValue(false));
    EXPECT_EQ(out, "-9223372036854775808 0 true false");
}

TEST(JsonWriter, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    Dictionary d;
    d.set("q\"\n\\", DictionaryValue(std::string("\x01\x1f\b\t\f\r/\x7f\xc3\xa9")));
    EXPECT_EQ(write_json(d), "{\"q\\\"\\n\\\\\":\"\\u0001\\u001f\\b\\t\\f\\r/\x7f\xc3\xa9\"}");
}

// ---- reader ----------------------------------------------------------------

DictionaryValue read_one(const std::string& value_text) {
    Dictionary d = read_json("{\"v\":" + value_text + "}");
    return *d.find("v");
}

TEST(JsonReader, NumbersBecomeIntsUntilTheyLeaveTheSignedRange) {
    EXPECT_EQ(read_one("9223372036854775807"), DictionaryValue(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(read_one("-9223372036854775808"), DictionaryValue(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(read_one("0"), DictionaryValue(0));
    EXPECT_EQ(read_one("9223372036854775808"), DictionaryValue(9223372036854775808.0));
    EXPECT_EQ(read_one("-9223372036854775809"), DictionaryValue(-9223372036854775808.0));
    EXPECT_EQ(read_one("123456789012345678901234567890"), DictionaryValue(1.2345678901234568e29));
    DictionaryValue neg_zero = read_one("-0");
    ASSERT_TRUE(neg_zero.is(Tag::Float));
    EXPECT_TRUE(std::signbit(neg_zero.as_float()));
    EXPECT_EQ(read_one("1.0"), DictionaryValue(1.0));
    EXPECT_EQ(read_one("1e2"), DictionaryValue(100.0));
    EXPECT_EQ(read_one("-2.5E-3"), DictionaryValue(-0.0025));
    EXPECT_EQ(read_one("1e-400"), DictionaryValue(0.0));
    EXPECT_EQ(read_one("5e-324"), DictionaryValue(std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(read_one("1.7976931348623157e308"), DictionaryValue(std::numeric_limits<double>::max()));
}

TEST(JsonReader, StringsEscapesAndStructure) {
    EXPECT_EQ(read_one(R"("\"\\\/\b\f\n\r\t")"), DictionaryValue("\"\\/\b\f\n\r\t"));
    EXPECT_EQ(read_one(R"("\u00e9\u00E9")"), DictionaryValue("\xc3\xa9\xc3\xa9"));
    EXPECT_EQ(read_one(R"("\ud83d\ude00")"), DictionaryValue("\xf0\x9f\x98\x80"));
    EXPECT_EQ(read_one(R"("\u0000")"), DictionaryValue(std::string(1, '\0')));
    EXPECT_EQ(read_one("\"\xc3\xa9\""), DictionaryValue("\xc3\xa9"));

    DictionaryValue v = read_one(R"([1,{"b":null}])");
    ASSERT_TRUE(v.is(Tag::List));
    ASSERT_EQ(v.as_list().size(), 2u);
    EXPECT_EQ(v.as_list()[0], DictionaryValue(1));
    ASSERT_TRUE(v.as_list()[1].is(Tag::Dict));
    EXPECT_TRUE(v.as_list()[1].as_dict().find("b")->is(Tag::Null));

    Dictionary dup = read_json(R"({"a":1,"a":2})");
    EXPECT_EQ(dup.size(), 1u);
    EXPECT_EQ(dup.find("a")->as_int(), 2);
    EXPECT_TRUE(read_json(" \t\r\n{ } \n").empty());
    EXPECT_EQ(read_one(" [ true , false , null ] "),
              DictionaryValue(DictionaryValue::List{DictionaryValue(true), DictionaryValue(false), DictionaryValue()}));
}

struct ErrorCase {
    const char* text;
    const char* message;
};

class JsonReaderRefusal : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonReaderRefusal, GivesReasonLineAndColumn) {
    try {
        read_json(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const JsonError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message) << GetParam().text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, JsonReaderRefusal,
    ::testing::Values(
        ErrorCase{"", "EOF while parsing a value at line 1 column 0"},
        ErrorCase{"   ", "EOF while parsing a value at line 1 column 3"},
        ErrorCase{"[1]", "invalid type: sequence, expected a map at line 1 column 0"},
        ErrorCase{"  [", "invalid type: sequence, expected a map at line 1 column 2"},
        ErrorCase{"null", "invalid type: null, expected a map at line 1 column 4"},
        ErrorCase{"true", "invalid type: boolean `true`, expected a map at line 1 column 4"},
        ErrorCase{" false", "invalid type: boolean `false`, expected a map at line 1 column 6"},
        ErrorCase{"12", "invalid type: integer `12`, expected a map at line 1 column 2"},
        ErrorCase{"-1.5e3", "invalid type: floating point `-1500.0`, expected a map at line 1 column 6"},
        ErrorCase{"1e16", "invalid type: floating point `1e+16`, expected a map at line 1 column 4"},
        ErrorCase{"\"ab\"", "invalid type: string \"ab\", expected a map at line 1 column 4"},
        ErrorCase{"x", "expected value at line 1 column 1"},
        ErrorCase{"{", "EOF while parsing an object at line 1 column 1"},
        ErrorCase{"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        ErrorCase{"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        ErrorCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        ErrorCase{"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        ErrorCase{"{\"a\":[1", "EOF while parsing a list at line 1 column 7"},
        ErrorCase{"{\"a\":[", "EOF while parsing a list at line 1 column 6"},
        ErrorCase{"{\"a\":\"x", "EOF while parsing a string at line 1 column 7"},
        ErrorCase{"{\"a\":nul", "EOF while parsing a value at line 1 column 8"},
        ErrorCase{"{\"a\":1.", "EOF while parsing a value at line 1 column 7"},
        ErrorCase{"{1:2}", "key must be a string at line 1 column 2"},
        ErrorCase{"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
        ErrorCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        ErrorCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        ErrorCase{"{\"a\":[1 2]}", "expected `,` or `]` at line 1 column 9"},
        ErrorCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        ErrorCase{"{\"a\":[1,]}", "trailing comma at line 1 column 9"},
        ErrorCase{"{\"a\":x}", "expected value at line 1 column 6"},
        ErrorCase{"{\"a\":[,1]}", "expected value at line 1 column 7"},
        ErrorCase{"{\"a\":+1}", "expected value at line 1 column 6"},
        ErrorCase{"{\"a\":.5}", "expected value at line 1 column 6"},
        ErrorCase{"{\"a\":tru}", "expected ident at line 1 column 9"},
        ErrorCase{"{\"a\":nulL}", "expected ident at line 1 column 9"},
        ErrorCase{"{\"a\":01}", "invalid number at line 1 column 7"},
        ErrorCase{"{\"a\":-x}", "invalid number at line 1 column 7"},
        ErrorCase{"{\"a\":1.}", "invalid number at line 1 column 8"},
        ErrorCase{"{\"a\":1e}", "invalid number at line 1 column 8"},
        ErrorCase{"{\"a\":1e400}", "number out of range at line 1 column 10"},
        ErrorCase{"{\"a\":-1e400}", "number out of range at line 1 column 11"},
        ErrorCase{"{\"a\":\"\\x\"}", "invalid escape at line 1 column 8"},
        ErrorCase{"{\"a\":\"\\u12G4\"}", "invalid escape at line 1 column 11"},
        ErrorCase{"{\"a\":\"\\uDC00\"}", "lone leading surrogate in hex escape at line 1 column 12"},
        ErrorCase{"{\"a\":\"\\uD800\\u0041\"}", "lone leading surrogate in hex escape at line 1 column 18"},
        ErrorCase{"{\"a\":\"\\uD800\"}", "unexpected end of hex escape at line 1 column 13"},
        ErrorCase{"{\"a\":\"\\uD800", "EOF while parsing a string at line 1 column 12"},
        ErrorCase{"{\"a\":\"\t\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
        ErrorCase{"{\"a\":\"x\ny\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        ErrorCase{"{\"a\":1} x", "trailing characters at line 1 column 9"},
        ErrorCase{"{\"a\":1}{}", "trailing characters at line 1 column 8"},
        ErrorCase{"{\"a\":1}\n\n  x", "trailing characters at line 3 column 3"},
        ErrorCase{"{\n\"a\" 1}", "expected `:` at line 2 column 5"}));

std::string nested_arrays(int levels) {
    return "{\"a\":" + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

TEST(JsonReader, NestingStopsAt127LevelsCountingTheDocument) {
    Dictionary ok = read_json(nested_arrays(126));
    EXPECT_EQ(value_depth(*ok.find("a")), 126);
    try {
        read_json(nested_arrays(127));
        FAIL();
    } catch (const JsonError& e) {
        // The bracket that opens level 128 sits at byte 5 + 126.
        EXPECT_EQ(std::string(e.what()), "recursion limit exceeded at line 1 column 132");
    }
    auto nested_objects = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "{\"k\":";
        return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
    };
    EXPECT_NO_THROW(read_json(nested_objects(127)));
    EXPECT_THROW(read_json(nested_objects(128)), JsonError);
    // Far deeper input is refused just the same, without deep recursion.
    EXPECT_THROW(read_json(nested_arrays(1'000'000)), JsonError);
}

TEST(JsonRoundTrip, WriteThenReadGivesTheSameEntriesExceptNonFiniteFloats) {
    Dictionary inner;
    inner.set("deep", DictionaryValue(DictionaryValue::List{DictionaryValue(-0.0), DictionaryValue("\x01\"")}));
    Dictionary d;
    d.set("int", DictionaryValue(std::numeric_limits<std::int64_t>::min()));
    d.set("float", DictionaryValue(0.1 + 0.2));
    d.set("whole", DictionaryValue(3.0));
    d.set("tiny", DictionaryValue(std::numeric_limits<double>::denorm_min()));
    d.set("big", DictionaryValue(1e300));
    d.set("text", DictionaryValue("line\nbreak \xe2\x82\xac"));
    d.set("flag", DictionaryValue(false));
    d.set("none", DictionaryValue());
    d.set("dict", DictionaryValue(inner));
    d.set("nan", DictionaryValue(std::numeric_limits<double>::quiet_NaN()));
    Dictionary back = read_json(write_json(d));
    EXPECT_TRUE(back.find("nan")->is(Tag::Null));
    d.set("nan", DictionaryValue());
    EXPECT_EQ(back, d);
    EXPECT_TRUE(back.find("whole")->is(Tag::Float));
    EXPECT_TRUE(std::signbit(back.find("dict")->as_dict().find("deep")->as_list()[0].as_float()));
}

// ---- record dictionaries ---------------------------------------------------

TEST(RecordDictionary, SetGetReplaceOnRecordsOfAnyKind) {
    TopologyStore s;
    VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    WireHandle w = Wire::by_vertices(s, {a, b}, false);
    ShellHandle sh = s.add_shell({}, true);
    ClusterHandle c = s.add_cluster({AnyHandle(a), AnyHandle(w)});

    EXPECT_TRUE(get_dictionary(s, a).empty());
    EXPECT_FALSE(get_dictionary_value(s, a, "k").has_value());
    set_dictionary_value(s, a, "k", DictionaryValue(1));
    set_dictionary_value(s, a, "k", DictionaryValue(2));
    EXPECT_EQ(get_dictionary(s, a).size(), 1u);
    EXPECT_EQ(*get_dictionary_value(s, a, "k"), DictionaryValue(2));
    EXPECT_TRUE(get_dictionary(s, b).empty());

    Dictionary given = numbered(5);
    replace_dictionary(s, AnyHandle(c), given);
    EXPECT_EQ(keys_of(get_dictionary(s, AnyHandle(c))), keys_of(given));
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
                std::string key = std::to_string(t * 1000 + i);
                set_dictionary_value(s, v, key, DictionaryValue(i));
                (void)get_dictionary(s, v);
            }
        });
    for (auto& th : threads) th.join();
    Dictionary d = get_dictionary(s, v);
    EXPECT_EQ(d.size(), 8u * 300u);
    EXPECT_EQ(d.find("5299")->as_int(), 299);
}

TEST(RecordDictionary, StaleHandlesAreRefusedAndChangeNothing) {
    TopologyStore s;
    VertexHandle old = s.add_vertex(0, 0, 0);
    s.clear();
    VertexHandle fresh = s.add_vertex(0, 0, 0);  // same index, new identifier
    ASSERT_EQ(old.index, fresh.index);
    EXPECT_THROW(get_dictionary(s, old), StaleHandleError);
    EXPECT_THROW(get_dictionary_value(s, old, "k"), StaleHandleError);
    EXPECT_THROW(set_dictionary_value(s, old, "k", DictionaryValue(1)), StaleHandleError);
    EXPECT_THROW(replace_dictionary(s, AnyHandle(old), numbered(2)), StaleHandleError);
    EXPECT_THROW(get_dictionary(s, EdgeHandle{fresh.id, 9}), StaleHandleError);
    EXPECT_TRUE(get_dictionary(s, fresh).empty());
}

}  // namespace

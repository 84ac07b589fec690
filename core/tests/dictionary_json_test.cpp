// The JSON text of dictionaries: the writer's number and string forms, the
// reader's values, refusals and nesting bound, and the round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dictionary/dictionary.h"
#include "dictionary/dictionary_json.h"
#include "dictionary_samples.h"

using namespace vf;
using namespace vf::testing;
using Tag = DictionaryValue::Tag;

namespace {

// ---- writer ----------------------------------------------------------------

struct FloatCase {
    double value;
    const char* text;
};

class JsonFloatForm : public ::testing::TestWithParam<FloatCase> {};

// Plain decimals are used from 0.00001 up to 1e15 in these rows, and an exponent at 1e-6 and from
// 1e16. Whole values in plain form end in .0, which lets the reader tell them from integers.
TEST_P(JsonFloatForm, WritesTheShortestRoundTripDigitsInItsNotation) {
    std::string out;
    Json::append_float(out, GetParam().value);
    EXPECT_EQ(out, GetParam().text);
}

// 9007199254740993 is 2^53 + 1, which no double holds; the literal itself rounds to ...992, so
// that is the text expected. JSON has no form for NaN or infinity, so these become null.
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
    // One list covers a scalar, a dictionary holding null and an empty list, so separators and
    // empty brackets are checked together with the nesting.
    d.set("a", DictionaryValue(DictionaryValue::List{DictionaryValue(1), DictionaryValue(std::move(inner)),
                                                     DictionaryValue(DictionaryValue::List{})}));
    EXPECT_EQ(write_json(d), "{\"a\":[1,{\"b\":null},[]]}");
    EXPECT_EQ(write_json(Dictionary()), "{}");

    std::string out;
    // The smallest 64-bit integer has no positive counterpart, so a writer that negated it before
    // printing digits would overflow. The appends share one string, which also shows that
    // append_value adds to the text already there.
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
    // The reader accepts only an object as the document, so the value under test is wrapped under
    // one key. It is returned as a copy because the dictionary ends with this function.
    Dictionary d = read_json("{\"v\":" + value_text + "}");
    return *d.find("v");
}

TEST(JsonReader, NumbersBecomeIntsUntilTheyLeaveTheSignedRange) {
    EXPECT_EQ(read_one("9223372036854775807"), DictionaryValue(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(read_one("-9223372036854775808"), DictionaryValue(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(read_one("0"), DictionaryValue(0));
    // One past the largest signed 64-bit value is 2^63, which a double holds exactly, so the
    // number turns into a float instead of being refused.
    EXPECT_EQ(read_one("9223372036854775808"), DictionaryValue(9223372036854775808.0));
    // One below the smallest value has no exact double; the nearest is -2^63. The result equals
    // the integer limit in size but is a float.
    EXPECT_EQ(read_one("-9223372036854775809"), DictionaryValue(-9223372036854775808.0));
    EXPECT_EQ(read_one("123456789012345678901234567890"), DictionaryValue(1.2345678901234568e29));
    // An integer cannot carry the sign of zero, so -0 is read as a float. The sign bit is tested
    // directly because -0.0 == 0.0 holds.
    DictionaryValue neg_zero = read_one("-0");
    ASSERT_TRUE(neg_zero.is(Tag::Float));
    EXPECT_TRUE(std::signbit(neg_zero.as_float()));
    EXPECT_EQ(read_one("1.0"), DictionaryValue(1.0));
    EXPECT_EQ(read_one("1e2"), DictionaryValue(100.0));
    EXPECT_EQ(read_one("-2.5E-3"), DictionaryValue(-0.0025));
    // A number too small for a double becomes 0.0, unlike 1e400, which the refusal table expects
    // to fail as out of range.
    EXPECT_EQ(read_one("1e-400"), DictionaryValue(0.0));
    EXPECT_EQ(read_one("5e-324"), DictionaryValue(std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(read_one("1.7976931348623157e308"), DictionaryValue(std::numeric_limits<double>::max()));
}

TEST(JsonReader, StringsEscapesAndStructure) {
    EXPECT_EQ(read_one(R"("\"\\\/\b\f\n\r\t")"), DictionaryValue("\"\\/\b\f\n\r\t"));
    EXPECT_EQ(read_one(R"("\u00e9\u00E9")"), DictionaryValue("\xc3\xa9\xc3\xa9"));
    // Two escapes form one character: 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, stored as four
    // UTF-8 bytes.
    EXPECT_EQ(read_one(R"("\ud83d\ude00")"), DictionaryValue("\xf0\x9f\x98\x80"));
    // The expected string is built by length, since a plain literal would end at its zero byte and
    // compare as empty.
    EXPECT_EQ(read_one(R"("\u0000")"), DictionaryValue(std::string(1, '\0')));
    EXPECT_EQ(read_one("\"\xc3\xa9\""), DictionaryValue("\xc3\xa9"));

    DictionaryValue v = read_one(R"([1,{"b":null}])");
    ASSERT_TRUE(v.is(Tag::List));
    ASSERT_EQ(v.as_list().size(), 2u);
    EXPECT_EQ(v.as_list()[0], DictionaryValue(1));
    ASSERT_TRUE(v.as_list()[1].is(Tag::Dict));
    EXPECT_TRUE(v.as_list()[1].as_dict().find("b")->is(Tag::Null));

    // A repeated key is no error: the later value replaces the earlier one and a single entry
    // remains.
    Dictionary dup = read_json(R"({"a":1,"a":2})");
    EXPECT_EQ(dup.size(), 1u);
    EXPECT_EQ(dup.find("a")->as_int(), 2);
    // All four JSON whitespace characters are allowed before, inside and after the document.
    EXPECT_TRUE(read_json(" \t\r\n{ } \n").empty());
    EXPECT_EQ(read_one(" [ true , false , null ] "),
              DictionaryValue(DictionaryValue::List{DictionaryValue(true), DictionaryValue(false), DictionaryValue()}));
}

// Lines count from 1. The column is the number of bytes read on the current line, mostly including
// the byte at fault, so a raw newline inside a string is reported at column 0 of the next line.
struct ErrorCase {
    const char* text;
    const char* message;
};

class JsonReaderRefusal : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonReaderRefusal, GivesReasonLineAndColumn) {
    try {
        // Reaching the next line means the text was accepted, which fails the test. An exception
        // of another type is not caught here and fails it too.
        read_json(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const JsonError& e) {
        // The whole message is compared, so the wording, the quoted value and the position are all
        // fixed by the table.
        EXPECT_EQ(std::string(e.what()), GetParam().message) << GetParam().text;
    }
}

// The position depends on how much was read before the refusal. A top-level array is refused
// before its bracket is taken, giving column 0 for [1], while a scalar is read to its end, giving
// column 2 for 12. In the surrogate row ending at column 18, both six-byte escapes are read first:
// 5 bytes of prefix, the quote, then 12.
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

// The enclosing object is a level of its own, so the document is levels + 1 deep.
std::string nested_arrays(int levels) {
    return "{\"a\":" + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

TEST(JsonReader, NestingStopsAt127LevelsCountingTheDocument) {
    Dictionary ok = read_json(nested_arrays(126));
    // The object around the arrays is not part of this value, and the innermost empty list counts
    // as a level, which gives 126.
    EXPECT_EQ(value_depth(*ok.find("a")), 126);
    try {
        // The object plus 127 arrays make 128 levels. The prefix takes 5 bytes, so the 127th
        // bracket is at column 5 + 127 = 132.
        read_json(nested_arrays(127));
        FAIL();
    } catch (const JsonError& e) {
        // The bracket that opens level 128 sits at byte 5 + 126.
        EXPECT_EQ(std::string(e.what()), "recursion limit exceeded at line 1 column 132");
    }
    // Here the outermost object is included in the count and the innermost 1 takes no level, so
    // 127 is the last depth accepted.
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
    // Negative zero and an escaped control character sit two containers down, so the nested path
    // must keep them as exactly as the top level does.
    inner.set("deep", DictionaryValue(DictionaryValue::List{DictionaryValue(-0.0), DictionaryValue("\x01\"")}));
    Dictionary d;
    d.set("int", DictionaryValue(std::numeric_limits<std::int64_t>::min()));
    // The sum is 0.30000000000000004, not 0.3, so a writer that cut digits would lose the value.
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
    // Checked before the next line changes d: the NaN went out as null and came back as a null
    // entry, not as a missing key.
    EXPECT_TRUE(back.find("nan")->is(Tag::Null));
    // Puts in d what the reader can give back. NaN is unequal even to itself, so the comparison
    // needs this replacement.
    d.set("nan", DictionaryValue());
    EXPECT_EQ(back, d);
    // The whole float was written as 3.0; without the .0 it would come back as an integer.
    EXPECT_TRUE(back.find("whole")->is(Tag::Float));
    // Equality treats -0.0 and 0.0 as the same number, so the check of the two dictionaries cannot
    // show a lost sign and the bit is tested here.
    EXPECT_TRUE(std::signbit(back.find("dict")->as_dict().find("deep")->as_list()[0].as_float()));
}

}  // namespace

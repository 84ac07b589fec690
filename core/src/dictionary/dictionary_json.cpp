/*
 * Turns a Dictionary into JSON text without spaces and parses JSON text back into one. Writing
 * goes from write down through append_dictionary and append_value, which call each other for
 * nested values and append to one shared string. Reading runs through a Reader whose cursor p_
 * only moves forward: value picks a parser by the next character, and containers come back to it
 * for their members. A parser takes p_ where its caller left it and leaves it just past what it
 * consumed, so the order of calls matters. Ints and finite floats keep their kind through a write
 * and a read.
 */
#include "dictionary/dictionary_json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "utilities/interrupt.h"
#include "utilities/text_room.h"

namespace vf::Json {

namespace {

// Long texts (a string's characters, a run of spaces or digits) are read and
// written in blocks of this many characters, with a poll between.
constexpr std::size_t kTextBlock = std::size_t{1} << 16;
// Room made ahead of every 16 entries or items: a string makes its own, and
// anything else but a nested list or dictionary (which make theirs) needs
// far less than 256 characters.
constexpr std::size_t kEntriesRoom = 16 * 256;

}  // namespace

// ---- writer ----------------------------------------------------------------

namespace {

// Appends s escaped, from `run` on; `run` ends at the end of s.
[[gnu::always_inline]] inline void append_escaped(std::string& out, const char*& run, const char* from, const char* to) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char* p = from; p != to; ++p) {
        // Unsigned, because a plain char may be signed and would make bytes from 0x80 up compare
        // below 0x20. Such bytes, as in UTF-8 text, are copied unchanged.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Plain characters collect between run and p and go out in one append. After the last
        // escape the rest stays pending, and the caller must append it.
        out.append(run, p);
        run = p + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(esc, 6);
            }
        }
    }
}

void append_string(std::string& out, std::string_view s) {
    const char* run = s.data();
    const char* const end = s.data() + s.size();
    if (s.size() <= kTextBlock) [[likely]] {
        text_room(out, 6 * s.size() + 2);  // "\u001f" for each
        out += '"';
        append_escaped(out, run, run, end);
    } else {
        out += '"';
        for (const char* block = run; block != end;) {
            const char* const block_end = static_cast<std::size_t>(end - block) > kTextBlock ? block + kTextBlock : end;
            text_room(out, 6 * static_cast<std::size_t>(block_end - block) + 2);
            // run carries over from block to block, so a stretch without escapes may span several
            // blocks and still goes out in one append.
            append_escaped(out, run, block, block_end);
            block = block_end;
            if (block != end) interrupt::poll();
        }
    }
    out.append(run, end);
    out += '"';
}

void append_int(std::string& out, std::int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices.
    // to_chars writes no terminator, hence the end taken from r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Before entry or item i: every 16th polls and makes room for the next 16.
inline void entry_step(std::string& out, std::size_t i) {
    if ((i & 15) == 0) [[unlikely]] {
        interrupt::poll();
        text_room(out, kEntriesRoom);
    }
}

// Entries go out in the map's slot order, so the text is neither sorted by key nor in insertion
// order, but the same history of changes gives the same text.
void append_dictionary(std::string& out, const Dictionary& d) {
    out += '{';
    std::size_t i = 0;
    for (const Dictionary::Entry& e : d) {
        entry_step(out, i);
        if (i++ != 0) out += ',';
        append_string(out, e.key);
        out += ':';
        append_value(out, e.value);
    }
    out += '}';
}

}  // namespace

// Every finite result holds a '.' or an 'e', which is what makes Reader::number take it for a
// float again. Written as a bare 1, the float 1.0 would come back as an int.
void append_float(std::string& out, double v) {
    // JSON has no notation for NaN or infinity; they are written as null and so read back as a
    // Null value.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0.0) {
        // -0.0 == 0.0 holds, so only the sign bit tells the two zeros apart.
        out += std::signbit(v) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits (nearest among the shortest) in the form
    // "[-]d[.ddd]e<sign><exp>", re-laid out in this writer's notation.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // The shortest digits that round-trip a double number at most 17, so 20 places are enough.
    char digits[20];
    int n = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' has to be stepped over first.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    if (exponent >= -5 && exponent <= 15) {
        // All digits lie before the point: 1500.0 arrives as 1.5e+03, so digits is 15, n is 2 and
        // exponent is 3, and 3 - 1 = 2 zeros make it 1500.0.
        if (n - 1 <= exponent) {
            out.append(digits, static_cast<std::size_t>(n));
            out.append(static_cast<std::size_t>(exponent - (n - 1)), '0');
            out += ".0";
        } else if (exponent < 0) {
            // 0.00012 has the digits 12 and the exponent -4, so 4 - 1 = 3 zeros follow the point.
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, static_cast<std::size_t>(n));
        } else {
            // 12.5 has the digits 125 and the exponent 1, so two digits go before the point and
            // one after it.
            out.append(digits, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out.append(digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
        }
        return;
    }
    // Very large and very small values keep an exponent, without the padding zero of to_chars:
    // 1.5e-07 becomes 1.5e-7, and 1e16 stays 1e+16.
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += exponent >= 0 ? "e+" : "e-";
    append_int(out, exponent >= 0 ? exponent : -exponent);
}

// Calls itself for list items and goes through append_dictionary for maps, so the call depth
// follows the nesting of the value.
void append_value(std::string& out, const DictionaryValue& v) {
    using Tag = DictionaryValue::Tag;
    switch (v.tag()) {
        case Tag::Int: append_int(out, v.as_int()); break;
        case Tag::Float: append_float(out, v.as_float()); break;
        case Tag::String: append_string(out, v.as_string()); break;
        case Tag::Bool: out += v.as_bool() ? "true" : "false"; break;
        case Tag::List: {
            out += '[';
            std::size_t i = 0;
            for (const DictionaryValue& item : v.as_list()) {
                entry_step(out, i);
                if (i++ != 0) out += ',';
                append_value(out, item);
            }
            out += ']';
            break;
        }
        case Tag::Dict: append_dictionary(out, v.as_dict()); break;
        case Tag::Null: out += "null"; break;
    }
}

std::string write(const Dictionary& d) {
    return out_of_memory_for([&] { return "the JSON text of " + std::to_string(d.size()) + " keys"; }, [&] {
        std::string out;
        // Only a starting guess of 16 characters per key; longer text grows the string as it is
        // appended.
        out.reserve(16 + d.size() * 16);
        append_dictionary(out, d);
        return out;
    });
}

// Each continuation byte carries six bits and the lead byte the rest: 0x20AC gives E2 82 AC. The
// range is not checked here; unicode_escape hands over neither a surrogate nor anything above
// 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// ---- reader ----------------------------------------------------------------

namespace {

// A recursive-descent parser for one document. It keeps pointers into the caller's text, which
// must outlive it. Errors leave by exception without restoring p_ or depth_, so a reader that has
// failed must not be used again.
class Reader {
public:
    explicit Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    Dictionary document() {
        skip_ws();
        if (p_ == end_) fail_at_end("EOF while parsing a value");
        if (*p_ != '{') refuse_non_object();
        open_level();
        Dictionary d;
        object_body(d);
        // Only whitespace may follow the closing brace; a second value is refused.
        skip_ws();
        if (p_ != end_) fail_after("trailing characters");
        return d;
    }

private:
    [[noreturn]] void fail(const char* reason, const char* point) const {
        std::size_t line = 1;
        const char* line_start = begin_;
        for (const char* q = begin_; q < point; ++q) {
            interrupt::poll_every<16>(static_cast<std::size_t>(q - begin_));
            if (*q == '\n') {
                ++line;
                line_start = q + 1;
            }
        }
        throw JsonError(std::string(reason) + " at line " + std::to_string(line) + " column " +
                        std::to_string(point - line_start));
    }
    // The offending character is at p_; the point lies just after it.
    [[noreturn]] void fail_after(const char* reason) const { fail(reason, p_ + 1); }
    [[noreturn]] void fail_at_end(const char* reason) const { fail(reason, end_); }

    static bool is_ws(char c) noexcept { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

    // Where a run read from p_ on next polls: a block on, or the end.
    const char* block_limit() const noexcept {
        return static_cast<std::size_t>(end_ - p_) > kTextBlock ? p_ + kTextBlock : end_;
    }

    void skip_ws() {
        if (p_ != end_ && is_ws(*p_)) [[unlikely]]
            skip_ws_run();
    }

    [[gnu::noinline]] void skip_ws_run() {
        for (;;) {
            const char* const limit = block_limit();
            while (p_ != limit && is_ws(*p_)) ++p_;
            // Done at the first other character or at the end of the text. Reaching only the end
            // of a block means a poll and another round.
            if (p_ != limit || limit == end_) return;
            interrupt::poll();
        }
    }

    // p_ is at '{' or '['.
    void open_level() {
        // depth_ counts the levels open now, since each closing bracket lowers it again; siblings
        // do not add up. The check comes before the recursion, which bounds the call stack.
        if (++depth_ > kJsonMaxNesting) fail_after("recursion limit exceeded");
        ++p_;
    }

    // Fills d from just after the '{' to just after its '}', and lowers the depth_ that open_level
    // raised. The end checks before the loop and after each comma ensure that a round starts with
    // p_ at a character.
    void object_body(Dictionary& d) {
        skip_ws();
        if (p_ == end_) fail_at_end("EOF while parsing an object");
        if (*p_ == '}') {
            ++p_;
            --depth_;
            return;
        }
        for (std::size_t i = 0;; ++i) {
            interrupt::poll_every<4>(i);
            if (*p_ != '"') fail_after("key must be a string");
            ++p_;
            std::string key = string_body();
            skip_ws();
            if (p_ == end_) fail_at_end("EOF while parsing an object");
            if (*p_ != ':') fail_after("expected `:`");
            ++p_;
            // std::move only makes a reference, so key is still whole while value parses,
            // whichever argument is evaluated first. A repeated key ends up with its last value.
            d.set(std::move(key), value());
            skip_ws();
            if (p_ == end_) fail_at_end("EOF while parsing an object");
            if (*p_ == '}') {
                ++p_;
                --depth_;
                return;
            }
            if (*p_ != ',') fail_after("expected `,` or `}`");
            ++p_;
            skip_ws();
            if (p_ == end_) fail_at_end("EOF while parsing a value");
            // Without this check {"a":1,} would still be refused, but as a key that is not a
            // string.
            if (*p_ == '}') fail_after("trailing comma");
        }
    }

    // Follows the same protocol as object_body: the '[' is already consumed, and the matching ']'
    // lowers depth_.
    [[gnu::noinline]] DictionaryValue::List array_body() {
        DictionaryValue::List items;
        skip_ws();
        if (p_ == end_) fail_at_end("EOF while parsing a list");
        if (*p_ == ']') {
            ++p_;
            --depth_;
            return items;
        }
        for (std::size_t i = 0;; ++i) {
            interrupt::poll_every<4>(i);
            items.push_back(value());
            skip_ws();
            if (p_ == end_) fail_at_end("EOF while parsing a list");
            if (*p_ == ']') {
                ++p_;
                --depth_;
                return items;
            }
            if (*p_ != ',') fail_after("expected `,` or `]`");
            ++p_;
            skip_ws();
            if (p_ == end_) fail_at_end("EOF while parsing a value");
            if (*p_ == ']') fail_after("trailing comma");
        }
    }

    // One character decides the kind of value. open_level must run before a container's body,
    // because the body takes one level off again when it closes.
    DictionaryValue value() {
        skip_ws();
        if (p_ == end_) fail_at_end("EOF while parsing a value");
        switch (*p_) {
            case '{': {
                open_level();
                Dictionary d;
                object_body(d);
                return DictionaryValue(std::move(d));
            }
            case '[': open_level(); return DictionaryValue(array_body());
            case '"': ++p_; return DictionaryValue(string_body());
            case 't': ident("true"); return DictionaryValue(true);
            case 'f': ident("false"); return DictionaryValue(false);
            case 'n': ident("null"); return DictionaryValue();
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
                fail_after("expected value");
        }
    }

    // Compares character by character, so the error falls on the first one that differs. What
    // follows the word is left to the caller: in [truex] the x is refused where a comma or bracket
    // should stand.
    void ident(const char* word) {
        for (const char* w = word; *w; ++w, ++p_) {
            if (p_ == end_) fail_at_end("EOF while parsing a value");
            if (*p_ != *w) fail_after("expected ident");
        }
    }

    static int hex_digit(char c) noexcept {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Takes exactly four digits in either case: 00e9 builds 0, 0, 14 and then 14 * 16 + 9 = 233.
    // The result is at most 0xFFFF.
    unsigned hex4() {
        unsigned cp = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            if (p_ == end_) fail_at_end("EOF while parsing a string");
            int h = hex_digit(*p_);
            if (h < 0) fail_after("invalid escape");
            cp = cp * 16 + static_cast<unsigned>(h);
        }
        return cp;
    }

    // p_ is after '\u'.
    unsigned unicode_escape() {
        unsigned cp = hex4();
        // The low half of a pair may not come first. hex4 has already moved past the digits, so
        // the point is p_ itself and not one further.
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape", p_);
        if (cp < 0xD800 || cp > 0xDBFF) return cp;
        for (char want : {'\\', 'u'}) {
            if (p_ == end_) fail_at_end("EOF while parsing a string");
            if (*p_ != want) fail_after("unexpected end of hex escape");
            ++p_;
        }
        unsigned low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape", p_);
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }

    // p_ is after the opening quote; leaves p_ after the closing one.
    std::string string_body() {
        std::string out;
        for (;;) {
            const char* run = p_;
            const char* const limit = block_limit();
            while (p_ != limit) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20) break;
                ++p_;
            }
            out.append(run, p_);
            // The block ended but the text did not. What was read is already in out, so the next
            // round starts a new run at p_.
            if (p_ == limit && limit != end_) {
                interrupt::poll();
                continue;
            }
            if (p_ == end_) fail_at_end("EOF while parsing a string");
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return out;
            }
            // The scan stops only at a quote, a backslash or a control character, so what is
            // neither of the first two must be the third.
            if (c != '\\') fail_after("control character (\\u0000-\\u001F) found while parsing a string");
            ++p_;
            if (p_ == end_) fail_at_end("EOF while parsing a string");
            const char e = *p_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                    ++p_;
                    append_utf8(out, unicode_escape());
                    // unicode_escape has left p_ after its last digit; the shared step below would
                    // skip a character.
                    continue;
                default: fail_after("invalid escape");
            }
            ++p_;
        }
    }

    bool at_digit() const noexcept { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; }

    // One or more digits must follow (after "-", "." or the exponent mark).
    void required_digits() {
        if (p_ == end_) fail_at_end("EOF while parsing a value");
        if (!at_digit()) fail_after("invalid number");
        for (;;) {
            const char* const limit = block_limit();
            while (p_ != limit && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ != limit || limit == end_) return;
            interrupt::poll();
        }
    }

    // Decimal exponent of the leading significant digit of a float token with a
    // nonzero significand; saturates far beyond any double's range.
    static long long magnitude(const char* s, const char* e) {
        if (*s == '-') ++s;
        // In 1234 the first digit sets lead to 0, and 4 integer digits make it 3. In 0.0012e3 the
        // first nonzero digit is the third after the point, so lead is -3, and the exponent 3
        // brings the sum to 0, as fits 1.2.
        long long lead = 0;  // exponent of the first significant digit before the 'e' part
        bool found = false;
        long long int_digits = 0;
        const char* q = s;
        for (; q != e && *q >= '0' && *q <= '9'; ++q, ++int_digits)
            if (!found && *q != '0') {
                found = true;
                lead = -int_digits;
            }
        if (found) lead += int_digits - 1;
        if (q != e && *q == '.') {
            long long k = 0;
            for (++q; q != e && *q >= '0' && *q <= '9'; ++q) {
                ++k;
                if (!found && *q != '0') {
                    found = true;
                    lead = -k;
                }
            }
        }
        long long exp = 0;
        if (q != e && (*q == 'e' || *q == 'E')) {
            ++q;
            bool negative = *q == '-';
            if (*q == '-' || *q == '+') ++q;
            // Capped at each digit, so the next exp * 10 stays near 10^13 and cannot overflow,
            // however long the exponent is.
            for (; q != e; ++q) exp = std::min<long long>(exp * 10 + (*q - '0'), 1'000'000'000'000LL);
            if (negative) exp = -exp;
        }
        return lead + exp;
    }

    // Checks the token against JSON's grammar before converting it, since from_chars alone would
    // also take forms such as 01 or 1. that JSON forbids.
    DictionaryValue number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) fail_at_end("EOF while parsing a value");
        // A leading zero must be the whole integer part: 0, 0.5 and 0e1 pass, 01 does not.
        if (*p_ == '0') {
            ++p_;
            if (at_digit()) fail_after("invalid number");
        } else {
            required_digits();
        }
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            required_digits();
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            required_digits();
        }
        if (integral) {
            const char* digits = start + negative;
            const std::size_t n = static_cast<std::size_t>(p_ - digits);
            // Up to 19 digits stay below 10^19, which fits 64 unsigned bits, so the sum cannot
            // wrap. A longer integer is read as a double below.
            if (n <= 19) {
                std::uint64_t magnitude = 0;
                for (const char* q = digits; q != p_; ++q) magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
                constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                // 9223372036854775808, or 2^63, is one too large here and becomes a float, while
                // its negative is still an int. Subtracting from 0 in unsigned arithmetic avoids a
                // signed overflow for that value.
                if (!negative && magnitude <= kMax) return DictionaryValue(static_cast<std::int64_t>(magnitude));
                // "-0" is the float negative zero; other negatives down to -2^63 are ints.
                if (negative && magnitude != 0 && magnitude <= kMax + 1)
                    return DictionaryValue(static_cast<std::int64_t>(0 - magnitude));
            }
        }
        double v = 0.0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars gives the same error for too large and too small and leaves v unset, so
            // the decimal exponent decides: 1e400 yields 400 and is refused, 1e-400 yields -400
            // and becomes a zero with the token's sign.
            if (magnitude(start, p_) >= 0) fail("number out of range", p_);
            v = negative ? -0.0 : 0.0;  // too small: rounds to zero
        }
        return DictionaryValue(v);
    }

    // The document does not start with an object: name what it found.
    [[noreturn]] void refuse_non_object() {
        // Other than a list, which is refused at its bracket, the value is parsed in full first,
        // so a malformed one reports its own error: tru ends as an unexpected end of text, not as
        // a wrong type.
        std::string found;
        switch (*p_) {
            case '[': fail("invalid type: sequence, expected a map", p_);
            case '"': {
                ++p_;
                found = "string \"" + string_body() + "\"";
                break;
            }
            case 't': ident("true"); found = "boolean `true`"; break;
            case 'f': ident("false"); found = "boolean `false`"; break;
            case 'n': ident("null"); found = "null"; break;
            default: {
                if (*p_ != '-' && (*p_ < '0' || *p_ > '9')) fail_after("expected value");
                DictionaryValue v = number();
                if (v.is(DictionaryValue::Tag::Int)) {
                    found = "integer `" + std::to_string(v.as_int()) + "`";
                } else {
                    found = "floating point `";
                    // Uses the writer's notation, so 5e0 is reported as 5.0.
                    append_float(found, v.as_float());
                    found += "`";
                }
            }
        }
        fail(("invalid type: " + found + ", expected a map").c_str(), p_);
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
};

}  // namespace

// The text has to stay valid only during this call: keys and strings are copied out of it, so the
// returned Dictionary does not point into it.
Dictionary read(std::string_view text) {
    return out_of_memory_for([&] { return "the dictionary of a JSON text of " + std::to_string(text.size()) + " characters"; },
                             [&] { return Reader(text).document(); });
}

}  // namespace vf::Json

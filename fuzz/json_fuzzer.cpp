// The JSON reader on arbitrary text. A refusal is a JsonError whose position
// lies inside the text; an accepted document is written, and the written text
// must read back to the same entries with the same variants and the same
// float bits (the key order may differ: it follows the order of insertion).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dictionary/dictionary_json.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "json_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// "<reason> at line L column C", with L and C inside the text.
void check_position(std::string_view message, std::string_view text) {
    const std::size_t at = message.rfind(" at line ");
    unsigned long line = 0, column = 0;
    if (at == std::string_view::npos ||
        std::sscanf(std::string(message.substr(at)).c_str(), " at line %lu column %lu", &line, &column) != 2)
        fail("refusal without a position", message);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines || column > text.size()) fail("position outside the text", message);
}

bool same(const vf::Dictionary& a, const vf::Dictionary& b);

bool same(const vf::DictionaryValue& a, const vf::DictionaryValue& b) {
    using Tag = vf::DictionaryValue::Tag;
    if (a.tag() != b.tag()) return false;
    switch (a.tag()) {
        case Tag::Float: {
            const double x = a.as_float(), y = b.as_float();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Tag::List: {
            const auto &x = a.as_list(), &y = b.as_list();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i])) return false;
            return true;
        }
        case Tag::Dict:
            return same(a.as_dict(), b.as_dict());
        default:
            return a == b;
    }
}

bool same(const vf::Dictionary& a, const vf::Dictionary& b) {
    if (a.size() != b.size()) return false;
    for (const auto& entry : a) {
        const vf::DictionaryValue* other = b.find(entry.key);
        if (!other || !same(entry.value, *other)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vf::Dictionary first;
    try {
        first = vf::Json::read(text);
    } catch (const vf::JsonError& e) {
        check_position(e.what(), text);
        return 0;
    }
    const std::string written = vf::Json::write(first);
    vf::Dictionary second;
    try {
        second = vf::Json::read(written);
    } catch (const vf::JsonError& e) {
        fail("the writer's text is refused", e.what());
    }
    if (!same(second, first)) fail("read back to another dictionary", written);
    return 0;
}

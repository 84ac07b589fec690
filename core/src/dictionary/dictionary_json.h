// The JSON text of a dictionary: a compact, deterministic writer with shortest
// round-trip floats, and a strict reader whose refusals carry a fixed reason
// with the line and column where it was found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/dictionary.h"
#include "utilities/errors.h"

namespace vf {

// The reader's refusal: "<reason> at line <L> column <C>".
class JsonError : public KernelError {
public:
    using KernelError::KernelError;
};

// Nesting the reader accepts, the document's object counting as the first level.
inline constexpr int kJsonMaxNesting = kMaxValueDepth + 1;

namespace Json {

// The whole dictionary as one line of JSON; fails only when memory runs out
// or a stop is requested (both writer and reader poll, utilities/interrupt.h).
std::string write(const Dictionary& d);
// Appends the writer's form of one value.
void append_value(std::string& out, const DictionaryValue& v);
// Appends the writer's form of a float: "null" for NaN and infinities, "1.0",
// "0.00001", "1e+16", "1.5e-7", ...
void append_float(std::string& out, double v);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, std::uint32_t code_point);

// The document must be one object, optionally surrounded by whitespace.
// Throws JsonError with the reason and position of the first fault.
Dictionary read(std::string_view text);

}  // namespace Json

// The names the rest of the system uses.
inline std::string write_json(const Dictionary& d) { return Json::write(d); }
inline Dictionary read_json(std::string_view text) { return Json::read(text); }

}  // namespace vf

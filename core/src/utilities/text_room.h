// Room at the end of a text that may grow to gigabytes (a mesh's OBJ text, a
// dictionary's JSON). std::string moves to a larger buffer in one copy, which
// a stop cannot end; text_room moves it in steps, with a poll between
// (utilities/interrupt.h), ahead of the writes that need the room.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "utilities/interrupt.h"

namespace vf {

namespace detail {

inline void grow_text(std::string& text, std::size_t more) {
    constexpr std::size_t kStep = std::size_t{1} << 24;
    std::string bigger;
    bigger.reserve(std::max(2 * text.capacity(), text.size() + more));
    for (std::size_t at = 0; at < text.size(); at += kStep) {
        interrupt::poll();
        bigger.append(text, at, kStep);
    }
    text.swap(bigger);
}

}  // namespace detail

// At least `more` characters of room after the text's end.
inline void text_room(std::string& text, std::size_t more) {
    if (text.capacity() - text.size() >= more) [[likely]]
        return;
    detail::grow_text(text, more);
}

}  // namespace vf

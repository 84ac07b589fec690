// The kernel's own exceptions, shared by every folder.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace vf {

// Every refusal of the kernel travels as a KernelError; the Python layer turns it
// into a ValueError carrying the same text.
class KernelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory ran out for what a call was about to make ("not enough memory for
// 9999999 vertices"); nothing of it was kept. The Python layer raises
// MemoryError with the method's name before the text.
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// make(), where memory running out becomes OutOfMemory "not enough memory for
// " + what() ("... for a mesh of 1000000 faces"); an OutOfMemory from deeper
// down, which knows better, keeps its own text. `what` runs only then.
template <class What, class Make>
auto out_of_memory_for(What&& what, Make&& make) {
    try {
        return make();
    } catch (const OutOfMemory&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("not enough memory for " + what());
    }
}

}  // namespace vf

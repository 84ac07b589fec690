// The part of a large result made before a stop, freed a slice at a time
// after the stop has been raised.
//
// Freeing millions of objects takes tenths of a second, which a stop would
// otherwise spend before its KeyboardInterrupt. So a stopped conversion hands
// its unfinished list or dict here, and the interpreter's main thread frees it
// between bytecodes (a pending call, with the GIL held), a few thousand items
// at a time, soon after the interrupt has been raised.
#pragma once

#include "py.h"

namespace vf::py {

// Takes the reference to `container`, an exact list or dict that the calling
// conversion made and handed to no one (items not yet set may be NULL); its
// items' own lists and dicts are best taken out of the cyclic GC first. A
// small one is freed at once, and so is any when no pending call can be made.
void release_later(PyObject* container) noexcept;

}  // namespace vf::py

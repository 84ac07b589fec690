// Placeholder for the key/value map every record carries; the full value type,
// its fixed-seed map and JSON text replace this file.
#pragma once

namespace vf {

class Dictionary {
public:
    bool empty() const noexcept { return true; }
};

}  // namespace vf

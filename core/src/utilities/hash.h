// Integer mixing shared by the hash containers and hashed keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vf {

inline std::uint64_t mix_hash(std::uint64_t x) noexcept {
    // splitmix64 finaliser: cheap and good enough for handle and pair keys.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The default hash of the containers: hash_value(key), found by
// argument-dependent lookup beside the key's type.
struct DefaultHash {
    template <class Key>
    std::size_t operator()(const Key& key) const noexcept {
        return hash_value(key);
    }
};

}  // namespace vf

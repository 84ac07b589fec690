/*
 * Implements a hash map from string keys to values, with open addressing and linear probing in one
 * slot array. Lookup, insertion and removal share one probe, which relies on a power-of-two
 * capacity and on at least one free slot. A stored hash of 0 marks a free slot, so the key hash is
 * never 0. The rest builds on lookup and insertion, apart from a depth measure for nested values.
 */
#include "dictionary.h"

#include <algorithm>

namespace vf {

namespace {

std::uint64_t load_le(const char* p, std::size_t n) noexcept {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w) >> (8 * (8 - n));
    return w;
}

constexpr std::size_t kFirstCapacity = 8;

}  // namespace

std::uint64_t dictionary_key_hash(std::string_view key) noexcept {
    constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;
    // The length goes into the seed because a short tail is padded with zeros: a key and the same
    // key with a zero byte added could otherwise load the same word.
    std::uint64_t h = 0x243f6a8885a308d3ULL ^ (key.size() * kMul);
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ load_le(p, 8)) * kMul;
        h ^= h >> 29;
    }
    if (n) h = (h ^ load_le(p, n)) * kMul;
    h = mix_hash(h);
    // 0 is kept for free slots.
    return h ? h : 1;
}

// Returns the key's slot, or the free slot where it would go. Needs a non-empty array; the free
// slots that the load limit leaves are what end the loop for an absent key.
std::size_t Dictionary::find_slot(std::string_view key, std::uint64_t hash) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.hash == 0 || (s.hash == hash && s.entry.key == key)) return i;
    }
}

const DictionaryValue* Dictionary::find(std::string_view key) const noexcept {
    if (size_ == 0) return nullptr;
    const Slot& s = slots_[find_slot(key, dictionary_key_hash(key))];
    return s.hash ? &s.entry.value : nullptr;
}

DictionaryValue* Dictionary::find(std::string_view key) noexcept {
    return const_cast<DictionaryValue*>(static_cast<const Dictionary*>(this)->find(key));
}

void Dictionary::grow() {
    // Rehashing walks the old slots in order, so the new layout depends only on
    // the old one: the order stays a function of the operations alone.
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? kFirstCapacity : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (Slot& s : old) {
        if (!s.hash) continue;
        // The old keys are distinct, so the first free slot will do and no keys are compared.
        std::size_t i = s.hash & mask;
        while (slots_[i].hash) i = (i + 1) & mask;
        slots_[i] = std::move(s);
    }
}

template <class K>
void Dictionary::insert(K&& key, DictionaryValue&& value) {
    const std::uint64_t hash = dictionary_key_hash(key);
    if (!slots_.empty()) {
        Slot& s = slots_[find_slot(key, hash)];
        if (s.hash) {
            s.entry.value = std::move(value);
            return;
        }
    }
    // Keeps the array at most three quarters full: with 8 slots the sixth entry fits (24 > 24
    // fails) and the seventh grows it to 16. An array without slots grows here too.
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    // Growing moves the entries, so the slot is looked up again.
    Slot& s = slots_[find_slot(key, hash)];
    s.entry.key = std::string(std::forward<K>(key));
    s.entry.value = std::move(value);
    // Set last: if copying the key throws, the slot still reads as free.
    s.hash = hash;
    ++size_;
}

void Dictionary::set(std::string_view key, DictionaryValue value) { insert(key, std::move(value)); }
void Dictionary::set(std::string&& key, DictionaryValue value) { insert(std::move(key), std::move(value)); }

bool Dictionary::remove(std::string_view key) {
    if (size_ == 0) return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = find_slot(key, dictionary_key_hash(key));
    if (!slots_[hole].hash) return false;
    // Backward-shift deletion: later members of the probe run move up into the
    // hole, so no tombstones are left and lookups stay exact.
    for (std::size_t j = (hole + 1) & mask; slots_[j].hash; j = (j + 1) & mask) {
        const std::size_t home = slots_[j].hash & mask;
        // An entry may move only if its home is not between the hole and itself, going round the
        // end. With the hole at 2 and an entry at 3, home 2 moves and home 3 stays; with the hole
        // at 7 and an entry at 0, home 7 moves.
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            slots_[hole] = std::move(slots_[j]);
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --size_;
    return true;
}

void Dictionary::merge(const Dictionary& other) {
    if (&other == this) return;
    // On a shared key the value from other wins.
    for (const Entry& e : other) set(std::string_view(e.key), e.value);
}

bool operator==(const Dictionary& a, const Dictionary& b) {
    if (a.size() != b.size()) return false;
    // With equal sizes and distinct keys, finding each entry of a in b is enough, whatever the
    // slot order.
    return std::all_of(a.begin(), a.end(), [&](const Dictionary::Entry& e) {
        const DictionaryValue* v = b.find(e.key);
        return v && *v == e.value;
    });
}

namespace {

int depth_capped(const DictionaryValue& v, int limit) noexcept {
    if (limit <= 0) return 0;
    int inner = 0;
    if (v.is(DictionaryValue::Tag::List)) {
        for (const DictionaryValue& item : v.as_list()) inner = std::max(inner, depth_capped(item, limit - 1));
    } else if (v.is(DictionaryValue::Tag::Dict)) {
        for (const Dictionary::Entry& e : v.as_dict()) inner = std::max(inner, depth_capped(e.value, limit - 1));
    } else {
        return 0;
    }
    return 1 + inner;
}

}  // namespace

// The extra level lets a caller tell a value at the limit from one beyond it, while the recursion
// stays bounded. A scalar gives 0, an empty list 1, a list within a list 2.
int value_depth(const DictionaryValue& v) noexcept { return depth_capped(v, kMaxValueDepth + 1); }

}  // namespace vf

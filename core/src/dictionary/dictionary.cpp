#include "dictionary/dictionary.h"

#include <algorithm>

#include "utilities/hash.h"
#include "utilities/interrupt.h"

namespace vf {

namespace {

std::uint64_t load_le(const char* p, std::size_t n) noexcept {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w) >> (8 * (8 - n));
    return w;
}

constexpr std::size_t kFirstCapacity = 8;
// Tables up to this many slots grow in one pass with no poll (well under a
// millisecond).
constexpr std::size_t kQuietCapacity = std::size_t{1} << 16;

}  // namespace

std::uint64_t dictionary_key_hash(std::string_view key) noexcept {
    constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;
    std::uint64_t h = 0x243f6a8885a308d3ULL ^ (key.size() * kMul);
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ load_le(p, 8)) * kMul;
        h ^= h >> 29;
    }
    if (n) h = (h ^ load_le(p, n)) * kMul;
    h = mix_hash(h);
    return h ? h : 1;
}

Dictionary::Dictionary(const Dictionary& o) {
    if (!o.table_) return;
    // Entry by entry, polling: a dictionary may hold millions.
    auto t = std::make_unique<Table>();
    t->hashes = o.table_->hashes;
    t->entries.reserve(o.table_->entries.size());
    for (std::size_t i = 0; i < o.table_->entries.size(); ++i) {
        interrupt::poll_every(i);
        t->entries.push_back(o.table_->entries[i]);
    }
    t->size = o.table_->size;
    table_ = std::move(t);
}

Dictionary& Dictionary::operator=(const Dictionary& o) {
    if (this != &o) *this = Dictionary(o);
    return *this;
}

Dictionary::~Dictionary() = default;

void Dictionary::set(const char* key, DictionaryValue value) { set(std::string_view(key), std::move(value)); }

std::size_t Dictionary::Table::find_slot(std::string_view key, std::uint64_t hash) const noexcept {
    const std::size_t mask = hashes.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t h = hashes[i];
        if (h == 0 || (h == hash && entries[i].key == key)) return i;
    }
}

const DictionaryValue* Dictionary::find(std::string_view key) const noexcept {
    if (!table_ || table_->size == 0) return nullptr;
    const std::size_t i = table_->find_slot(key, dictionary_key_hash(key));
    return table_->hashes[i] ? &table_->entries[i].value : nullptr;
}

DictionaryValue* Dictionary::find(std::string_view key) noexcept {
    return const_cast<DictionaryValue*>(static_cast<const Dictionary*>(this)->find(key));
}

void Dictionary::grow() {
    // Rehashing walks the old slots in order, so the new layout depends only on
    // the old one: the order stays a function of the operations alone. The new
    // table is made before any entry moves, so running out of memory or a stop
    // leaves the map as it was; moving an entry cannot fail.
    Table& t = *table_;
    const std::size_t capacity = t.hashes.empty() ? kFirstCapacity : t.hashes.size() * 2;
    const std::size_t mask = capacity - 1;
    std::vector<std::uint64_t> hashes(capacity, 0);
    const auto place = [slots = hashes.data(), mask](std::uint64_t h) {
        std::size_t i = h & mask;
        while (slots[i]) i = (i + 1) & mask;
        slots[i] = h;
        return i;
    };
    std::vector<Entry> entries;
    if (capacity <= kQuietCapacity) {
        // Small enough to lay out and move in one pass, with no poll.
        entries.resize(capacity);
        for (std::size_t k = 0; k < t.hashes.size(); ++k)
            if (const std::uint64_t h = t.hashes[k]) entries[place(h)] = std::move(t.entries[k]);
    } else {
        // Laid out first, polling, while the old table stands as it was.
        entries.reserve(capacity);
        for (std::size_t i = 0; i < capacity; ++i) {
            interrupt::poll_every(i);
            entries.emplace_back();
        }
        std::vector<std::size_t> to(t.hashes.size());
        for (std::size_t k = 0; k < t.hashes.size(); ++k) {
            interrupt::poll_every(k);
            if (const std::uint64_t h = t.hashes[k]) to[k] = place(h);
        }
        for (std::size_t k = 0; k < t.hashes.size(); ++k)
            if (t.hashes[k]) entries[to[k]] = std::move(t.entries[k]);
    }
    t.hashes.swap(hashes);
    t.entries.swap(entries);
}

// Whatever may fail (the table, its growth, the key's copy) comes before the
// first change: a set that runs out of memory leaves the map as it was.
template <class K>
void Dictionary::insert(K&& key, DictionaryValue&& value) {
    const std::uint64_t hash = dictionary_key_hash(key);
    if (!table_) table_ = std::make_unique<Table>();
    Table& t = *table_;
    std::size_t i = 0;
    if (!t.hashes.empty()) {
        i = t.find_slot(key, hash);
        if (t.hashes[i]) {
            t.entries[i].value = std::move(value);
            return;
        }
    }
    std::string owned(std::forward<K>(key));
    if ((t.size + 1) * 4 > t.hashes.size() * 3) {
        grow();
        i = t.find_slot(owned, hash);
    }
    t.entries[i].key = std::move(owned);
    t.entries[i].value = std::move(value);
    t.hashes[i] = hash;
    ++t.size;
}

void Dictionary::set(std::string_view key, DictionaryValue value) { insert(key, std::move(value)); }
void Dictionary::set(std::string&& key, DictionaryValue value) { insert(std::move(key), std::move(value)); }

bool Dictionary::remove(std::string_view key) {
    if (!table_ || table_->size == 0) return false;
    Table& t = *table_;
    const std::size_t mask = t.hashes.size() - 1;
    std::size_t hole = t.find_slot(key, dictionary_key_hash(key));
    if (!t.hashes[hole]) return false;
    // Backward-shift deletion: later members of the probe run move up into the
    // hole, so no tombstones are left and lookups stay exact.
    for (std::size_t j = (hole + 1) & mask; t.hashes[j]; j = (j + 1) & mask) {
        const std::size_t home = t.hashes[j] & mask;
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            t.hashes[hole] = t.hashes[j];
            t.entries[hole] = std::move(t.entries[j]);
            hole = j;
        }
    }
    t.hashes[hole] = 0;
    t.entries[hole] = Entry{};
    --t.size;
    return true;
}

void Dictionary::merge(const Dictionary& other) {
    if (&other == this) return;
    // Merged into a copy, polling, and swapped in whole, so that running out
    // of memory or a stop half way leaves the map as it was; the copy keeps
    // the slot layout, so the order is what merging in place gives.
    Dictionary merged(*this);
    std::size_t i = 0;
    for (const Entry& e : other) {
        interrupt::poll_every(i++);
        merged.set(std::string_view(e.key), e.value);
    }
    swap(merged);
}

bool operator==(const Dictionary& a, const Dictionary& b) {
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&](const Dictionary::Entry& e) {
        const DictionaryValue* v = b.find(e.key);
        return v && *v == e.value;
    });
}

}  // namespace vf

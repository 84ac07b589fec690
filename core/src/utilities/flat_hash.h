// Small open-addressing hash containers (linear probing, power-of-two capacity).
// The kernel uses them for per-call "seen" sets and for the store's crowded-vertex edge map; no
// result order ever depends on their iteration.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "utilities/hash.h"
#include "utilities/interrupt.h"

namespace vf {

template <class Key, class Value, class Hash = DefaultHash>
class FlatHashMap {
public:
    // Room is made on the first insertion when none is asked for.
    explicit FlatHashMap(std::size_t expected = 0) {
        if (expected > 0) reserve(expected);
    }

    void reserve(std::size_t expected) {
        std::size_t want = 16;
        while (want * 7 < expected * 10 + 10) want *= 2;
        if (want > slots_.size()) rehash(want);
    }

    Value* find(const Key& key) noexcept {
        if (slots_.empty()) return nullptr;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash{}(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    const Value* find(const Key& key) const noexcept { return const_cast<FlatHashMap*>(this)->find(key); }

    // Inserts or overwrites; returns true when the key was new.
    bool insert_or_assign(const Key& key, const Value& value) {
        if ((size_ + 1) * 10 > slots_.size() * 7) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash{}(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                s.used = true;
                s.key = key;
                s.value = value;
                ++size_;
                return true;
            }
            if (s.key == key) {
                s.value = value;
                return false;
            }
        }
    }

    // Removes the key; returns true when it was there. The entries after it
    // in its probe run move back, so that every lookup still finds its key.
    bool erase(const Key& key) noexcept {
        if (slots_.empty()) return false;
        const std::size_t mask = slots_.size() - 1;
        std::size_t hole = Hash{}(key) & mask;
        for (;; hole = (hole + 1) & mask) {
            if (!slots_[hole].used) return false;
            if (slots_[hole].key == key) break;
        }
        for (std::size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
            const std::size_t home = Hash{}(slots_[j].key) & mask;
            // An entry whose home lies cyclically in (hole, j] stays where it is.
            const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole].used = false;
        --size_;
        return true;
    }

    // Empties the map and keeps its room.
    void clear() noexcept {
        for (Slot& s : slots_) s.used = false;
        size_ = 0;
    }
    std::size_t size() const noexcept { return size_; }

    // Visits the keys in slot order: fixed for the same insertions, never by run.
    template <class F>
    void for_each_key(F&& f) const {
        for (const Slot& s : slots_)
            if (s.used) f(s.key);
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };
    // The new table is made and filled first, polling (a map may hold
    // millions): when memory runs out or a stop comes, the map is as it was.
    // The entries are placed in slot order, as inserting them again would.
    void rehash(std::size_t capacity) {
        constexpr std::size_t kStep = std::size_t{1} << 16;
        std::vector<Slot> room;
        room.reserve(capacity);
        for (std::size_t made = 0; made < capacity; made += kStep) {
            interrupt::poll();
            room.resize(std::min(capacity, made + kStep));
        }
        const std::size_t mask = capacity - 1;
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            interrupt::poll_every(k);
            if (!slots_[k].used) continue;
            std::size_t i = Hash{}(slots_[k].key) & mask;
            while (room[i].used) i = (i + 1) & mask;
            room[i] = slots_[k];
        }
        slots_.swap(room);
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

struct Unit {};

template <class Key, class Hash = DefaultHash>
class FlatHashSet {
public:
    explicit FlatHashSet(std::size_t expected = 0) : map_(expected) {}
    // Adds the key; true when it was not yet present.
    bool insert(const Key& key) { return map_.insert_or_assign(key, Unit{}); }
    bool contains(const Key& key) const noexcept { return map_.find(key) != nullptr; }
    std::size_t size() const noexcept { return map_.size(); }
    void clear() noexcept { map_.clear(); }
    template <class F>
    void for_each(F&& f) const {
        map_.for_each_key(f);
    }

private:
    FlatHashMap<Key, Unit, Hash> map_;
};

// Appends to `out` every item of `items` not yet in `seen`, keeping first occurrences.
template <class H, class Set>
void append_unique(std::vector<H>& out, Set& seen, const std::vector<H>& items) {
    for (const H& h : items)
        if (seen.insert(h)) out.push_back(h);
}

// Joins inner(o) for every o of `outer`, in order, keeping first occurrences.
template <class H, class O, class Inner>
std::vector<H> gather_unique(const std::vector<O>& outer, Inner&& inner) {
    std::vector<H> out;
    FlatHashSet<H> seen;
    for (const O& o : outer) append_unique(out, seen, inner(o));
    return out;
}

}  // namespace vf

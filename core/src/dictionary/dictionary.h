// The key/value map every record carries, and its values.
//
// `Dictionary` is an open-addressing hash map (linear probing, backward-shift
// removal) whose hash has a fixed seed and reads key bytes in little-endian
// order, so its iteration order depends only on the sequence of insertions and
// removals that built it: the same in every run, process and machine. It is
// neither sorted nor in insertion order. A copy keeps the slot layout and so
// iterates in the same order as its source. An empty map owns no memory.
//
// Values nest (lists of values, maps of values). Copy and destruction recurse
// over that nesting; every way in for user data (the Python conversion and the
// JSON reader) refuses values nested deeper than kMaxValueDepth, so the
// recursion stays shallow.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vf {

// Container levels a stored value may have: a list is one level, a list in a
// list two. With the top-level map as one more level this is the JSON reader's
// limit of 127, so every stored value survives a write and a read.
inline constexpr int kMaxValueDepth = 126;

class DictionaryValue;

class Dictionary {
public:
    struct Entry;

    Dictionary() noexcept = default;
    Dictionary(const Dictionary& o);
    Dictionary(Dictionary&& o) noexcept = default;
    Dictionary& operator=(const Dictionary& o);
    Dictionary& operator=(Dictionary&& o) noexcept = default;
    ~Dictionary();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // Inserts or replaces; a present key keeps its place in the iteration order.
    void set(std::string_view key, DictionaryValue value);
    void set(std::string&& key, DictionaryValue value);
    void set(const char* key, DictionaryValue value);
    // The value at the key, or nullptr.
    const DictionaryValue* find(std::string_view key) const noexcept;
    DictionaryValue* find(std::string_view key) noexcept;
    bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }
    // Removes the key; false (and nothing changes) when it is absent.
    bool remove(std::string_view key);
    // A deep copy with the same entries and the same iteration order.
    Dictionary clone() const { return *this; }
    // Sets a copy of every entry of `other`, in `other`'s order; all of them
    // or, when memory runs out, none. (set, too, changes nothing when it
    // runs out of memory.)
    void merge(const Dictionary& other);
    void swap(Dictionary& o) noexcept { table_.swap(o.table_); }

    class const_iterator;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    // Same entries with equal values (floats compare as numbers, so NaN differs).
    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    struct Table;
    template <class K>
    void insert(K&& key, DictionaryValue&& value);
    void grow();

    // Null while nothing was ever set: a record's empty dictionary is one
    // pointer and owns no memory.
    std::unique_ptr<Table> table_;
};

class DictionaryValue {
public:
    // The variant order; the JSON reader tries the number variants in this order.
    enum class Tag : std::uint8_t { Int = 0, Float = 1, String = 2, Bool = 3, List = 4, Dict = 5, Null = 6 };
    using List = std::vector<DictionaryValue>;
    struct Null {
        friend bool operator==(Null, Null) noexcept { return true; }
    };

    DictionaryValue() noexcept : v_(std::in_place_index<6>) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    DictionaryValue(I i) noexcept : v_(std::in_place_index<0>, static_cast<std::int64_t>(i)) {}
    DictionaryValue(double d) noexcept : v_(std::in_place_index<1>, d) {}
    DictionaryValue(std::string s) noexcept : v_(std::in_place_index<2>, std::move(s)) {}
    DictionaryValue(std::string_view s) : v_(std::in_place_index<2>, s) {}
    DictionaryValue(const char* s) : v_(std::in_place_index<2>, s) {}
    DictionaryValue(bool b) noexcept : v_(std::in_place_index<3>, b) {}
    DictionaryValue(List l) noexcept : v_(std::in_place_index<4>, std::move(l)) {}
    DictionaryValue(Dictionary d) noexcept : v_(std::in_place_index<5>, std::move(d)) {}
    DictionaryValue(Null) noexcept : v_(std::in_place_index<6>) {}

    Tag tag() const noexcept { return static_cast<Tag>(v_.index()); }
    bool is(Tag t) const noexcept { return tag() == t; }

    std::int64_t as_int() const { return std::get<0>(v_); }
    double as_float() const { return std::get<1>(v_); }
    const std::string& as_string() const { return std::get<2>(v_); }
    bool as_bool() const { return std::get<3>(v_); }
    const List& as_list() const { return std::get<4>(v_); }
    List& as_list() { return std::get<4>(v_); }
    const Dictionary& as_dict() const { return std::get<5>(v_); }
    Dictionary& as_dict() { return std::get<5>(v_); }

    friend bool operator==(const DictionaryValue& a, const DictionaryValue& b) { return a.v_ == b.v_; }

private:
    std::variant<std::int64_t, double, std::string, bool, List, Dictionary, Null> v_;
};

struct Dictionary::Entry {
    std::string key;
    DictionaryValue value;
};

class Dictionary::const_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    const_iterator(const std::uint64_t* hash, const std::uint64_t* hash_end, const Entry* entry) noexcept
        : hash_(hash), end_(hash_end), entry_(entry) {
        skip();
    }
    reference operator*() const noexcept { return *entry_; }
    pointer operator->() const noexcept { return entry_; }
    const_iterator& operator++() noexcept {
        ++hash_;
        ++entry_;
        skip();
        return *this;
    }
    const_iterator operator++(int) noexcept {
        const_iterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.hash_ == b.hash_; }

private:
    void skip() noexcept {
        while (hash_ != end_ && *hash_ == 0) {
            ++hash_;
            ++entry_;
        }
    }
    const std::uint64_t* hash_ = nullptr;
    const std::uint64_t* end_ = nullptr;
    const Entry* entry_ = nullptr;
};

// Slots in a power-of-two count: each slot's key hash (0 marks a free slot)
// in one array, so that probing stays in a few cache lines, and its entry in
// another.
struct Dictionary::Table {
    std::vector<std::uint64_t> hashes;
    std::vector<Entry> entries;
    std::size_t size = 0;
    // The slot holding the key, or the free slot where it would go.
    std::size_t find_slot(std::string_view key, std::uint64_t hash) const noexcept;
};

inline std::size_t Dictionary::size() const noexcept { return table_ ? table_->size : 0; }

inline Dictionary::const_iterator Dictionary::begin() const noexcept {
    if (!table_) return const_iterator();
    const std::uint64_t* h = table_->hashes.data();
    return const_iterator(h, h + table_->hashes.size(), table_->entries.data());
}
inline Dictionary::const_iterator Dictionary::end() const noexcept {
    if (!table_) return const_iterator();
    const std::uint64_t* e = table_->hashes.data() + table_->hashes.size();
    return const_iterator(e, e, nullptr);
}

// The fixed-seed key hash (never 0). Bytes are read as little-endian words on
// every machine so that the iteration order is the same everywhere.
std::uint64_t dictionary_key_hash(std::string_view key) noexcept;

}  // namespace vf

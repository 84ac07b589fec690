// The storage of a store table: records in chunks of doubling size that never
// move once made. Appending never copies the records already there (a table of
// millions would otherwise be copied whole at every doubling), and clearing keeps
// the chunks for reuse.
//
// Threads: appending, truncating and clearing are the table lock holder's
// (exclusively); reading records, its readers'. Making room (reserve,
// prefault) may run beside both without the table lock, so that a writer
// allocates and maps the room it needs before it takes the lock: the chunk
// count is published with release and read with acquire, and reservers take
// a mutex of their own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

namespace vf {

template <class T>
class StableVector {
public:
    StableVector() noexcept = default;
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    ~StableVector() {
        clear();
        std::allocator<T> alloc;
        for (unsigned k = 0; k < chunks(); ++k) alloc.deallocate(chunks_[k], chunk_size(k));
    }

    std::size_t size() const noexcept { return size_.load(std::memory_order_relaxed); }
    std::size_t capacity() const noexcept { return chunk_start(chunks()); }

    T& operator[](std::size_t i) noexcept { return slot(i); }
    const T& operator[](std::size_t i) const noexcept { return const_cast<StableVector*>(this)->slot(i); }

    // Makes room for `n` records; may throw std::bad_alloc, never moves a record.
    void reserve(std::size_t n) {
        if (capacity() >= n) return;
        std::lock_guard<std::mutex> guard(room_);
        grow_to(n);
    }

    // Makes room for `n` records, or, when memory runs out, frees the chunks
    // it had made and throws std::bad_alloc: the room is as it was.
    void reserve_or_undo(std::size_t n) {
        std::lock_guard<std::mutex> guard(room_);
        const unsigned before = chunks();
        try {
            grow_to(n);
        } catch (const std::bad_alloc&) {
            free_chunks_from(before);
            throw;
        }
    }

    // Destroys the records from position n on (n <= size()).
    void truncate(std::size_t n) noexcept {
        const std::size_t size = this->size();
        for (std::size_t i = n; i < size; ++i) slot(i).~T();
        if (n < size) size_.store(n, std::memory_order_relaxed);
    }

    // Frees the chunks that hold no record (after a failed call, so that its
    // room does not stay taken).
    void release_unused() noexcept {
        std::lock_guard<std::mutex> guard(room_);
        unsigned keep = 0;
        while (chunk_start(keep) < size()) ++keep;
        free_chunks_from(keep);
    }

    // Maps the memory of slots [from, to) ahead of writing them, in one
    // system call per chunk rather than one page fault per page. Touches no
    // record: the room may meanwhile be taken by another writer.
    void prefault(std::size_t from, std::size_t to) noexcept {
        std::lock_guard<std::mutex> guard(room_);
        to = std::min(to, capacity());
        std::size_t i = from;
        while (i < to) {
            const std::size_t q = (i >> kBaseBits) + 1;
            const unsigned k = static_cast<unsigned>(std::bit_width(q)) - 1;
            const std::size_t end = std::min(to, chunk_start(k + 1));
            populate(&slot(i), (end - i) * sizeof(T));
            i = end;
        }
    }
    void prefault(std::size_t to) noexcept { prefault(size(), to); }

    // Appends a default record; call reserve(size() + 1) first where the append must not fail.
    T& emplace_back() {
        const std::size_t size = this->size();
        reserve(size + 1);
        T* p = ::new (static_cast<void*>(&slot(size))) T();
        size_.store(size + 1, std::memory_order_relaxed);
        return *p;
    }

    // Makes a default record in slot i of the room past size() (reserved
    // first), for a writer that fills a range of slots in any order, perhaps
    // on several threads; the records belong to the table once extend_to()
    // covers them.
    T& make_at(std::size_t i) noexcept {
        static_assert(std::is_nothrow_default_constructible_v<T>);
        return *::new (static_cast<void*>(&slot(i))) T();
    }
    // The records made in slots [size(), n) belong to the table.
    void extend_to(std::size_t n) noexcept { size_.store(n, std::memory_order_relaxed); }
    // Destroys the record made in slot i of the room past size().
    void unmake_at(std::size_t i) noexcept { slot(i).~T(); }
    // The records from position n on leave the table but stay made, to be
    // destroyed by unmake_at (in pieces, perhaps on several threads).
    void retract(std::size_t n) noexcept {
        if (n < size()) size_.store(n, std::memory_order_relaxed);
    }

    // Destroys every record and keeps the room.
    void clear() noexcept { truncate(0); }

private:
    unsigned chunks() const noexcept { return chunk_count_.load(std::memory_order_acquire); }

    // The caller holds room_.
    void grow_to(std::size_t n) {
        if (n > chunk_start(kMaxChunks)) throw std::bad_alloc();  // more than the chunks can hold
        unsigned count = chunks();
        while (chunk_start(count) < n) {
            if (count == kMaxChunks) throw std::bad_alloc();
            chunks_[count] = std::allocator<T>().allocate(chunk_size(count));
            chunk_count_.store(++count, std::memory_order_release);
        }
    }

    // The caller holds room_ (or is the destructor).
    void free_chunks_from(unsigned k) noexcept {
        std::allocator<T> alloc;
        unsigned count = chunks();
        while (count > k) {
            --count;
            alloc.deallocate(chunks_[count], chunk_size(count));
            chunks_[count] = nullptr;
            chunk_count_.store(count, std::memory_order_release);
        }
    }

    static void populate(void* from, std::size_t bytes) noexcept {
        constexpr std::size_t kPage = 4096;
        if (bytes < 16 * kPage) return;  // a few faults cost less than the call
        const auto lo = reinterpret_cast<std::uintptr_t>(from) & ~(kPage - 1);
        const auto hi = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
        ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#endif
    }

    static constexpr unsigned kBaseBits = 6;  // the first chunk holds 64 records
    static constexpr std::size_t kBase = std::size_t(1) << kBaseBits;
    static constexpr unsigned kMaxChunks = 28;  // room for more than 2^32 records

    static std::size_t chunk_size(unsigned k) noexcept { return kBase << k; }
    static std::size_t chunk_start(unsigned k) noexcept { return kBase * ((std::size_t(1) << k) - 1); }

    T& slot(std::size_t i) noexcept {
        const std::size_t q = (i >> kBaseBits) + 1;
        const unsigned k = static_cast<unsigned>(std::bit_width(q)) - 1;
        return chunks_[k][i - chunk_start(k)];
    }

    T* chunks_[kMaxChunks] = {};
    std::atomic<unsigned> chunk_count_{0};
    std::atomic<std::size_t> size_{0};
    std::mutex room_;
};

}  // namespace vf

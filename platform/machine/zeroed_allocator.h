#pragma once
// An allocator for the machine's large byte stores (conventional memory, display memory): fresh
// anonymous pages from the kernel, zeroed and aligned to a host page, with value-initialised
// elements left alone.
//
// Zeroed pages cost nothing until used: a machine that uses a little of its 640 KB starts without
// faulting in all of it, which is most of a short program's start-up. Page alignment keeps a block
// move between two emulated addresses at the same offset within 4 KB on the host as in the
// emulated address space; stores a few bytes apart modulo 4 KB make the CPU's string moves between
// them many times slower (false 4 KB aliasing).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

#include "orbilo/memory_bus.h"

namespace pc {

template <typename T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <typename U>
    constexpr ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        void* block = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t count) noexcept { ::munmap(block, count * sizeof(T)); }

    // Value-initialisation would store the zeros the fresh pages already hold.
    template <typename U>
    void construct(U*) noexcept
    {}
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    constexpr bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A run of bytes that starts as zeros on its own host pages and costs nothing until used. The
// bytes are Cells, the type the memory bus stores into plain pages (memory_bus.h); the machine's
// own code reads and writes them as unsigned char.
class PageStore {
public:
    explicit PageStore(std::size_t size) : cells_(size) {}

    std::size_t size() const { return cells_.size(); }
    Cell* cells() { return cells_.data(); }
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(cells_.data()); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(cells_.data()); }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size(); }
    std::uint8_t& operator[](std::size_t index) { return data()[index]; }
    std::uint8_t operator[](std::size_t index) const { return data()[index]; }
    // Zeros again, at the same addresses: on Linux the pages go back to the kernel and cost
    // nothing until used, as fresh ones.
    void zero()
    {
#ifdef __linux__
        if (!cells_.empty() && ::madvise(cells_.data(), cells_.size() * sizeof(Cell), MADV_DONTNEED) == 0)
            return;
#endif
        std::fill(begin(), end(), std::uint8_t{0});
    }

private:
    std::vector<Cell, ZeroedAllocator<Cell>> cells_;
};

}  // namespace pc

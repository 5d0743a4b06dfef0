#pragma once
// An allocator for the machine's large byte stores (conventional memory, display memory) that
// takes them zeroed from calloc and leaves value-initialised elements alone. A block that size
// comes from fresh pages that the kernel gives zeroed, so no page is touched until the emulated
// program touches it: a machine that uses a little of its 640 KB starts without faulting in all
// of it, which is most of a short program's start-up.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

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
        void* block = std::calloc(count, sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    // Value-initialisation would store the zeros calloc already gave.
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

// A run of bytes that starts as zeros and costs nothing until used.
using ZeroedBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

}  // namespace pc

#pragma once
// Far pointers of the emulated real-mode machine.
//
// A far pointer is a segment and a 16-bit offset. Arithmetic changes only the offset and wraps
// it at 65,536, so a pointer never leaves its 64 KB window; the byte it names is at linear
// address segment x 16 + offset. Every access goes through the bound machine's memory, so a
// far pointer can reach emulated memory only, never host memory. Accesses wider than a byte are
// little-endian, and each byte wraps within the segment, as on an 8086.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_bus.h"

namespace pc {

constexpr std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset)
{
    return ((std::uint32_t{segment} << 4) + offset) & AddressMask;
}

// Always inline: a far access is a load or a store in the routine that makes it, and a routine
// called with no machine bound is found (and named) by its own call to no_machine_running.
template <typename T>
[[gnu::always_inline]] inline T far_load(std::uint16_t segment, std::uint16_t offset)
{
    static_assert(std::is_integral_v<T>, "far pointers reach integers only");
    MemoryBus& memory = bound_memory();
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(memory.read8(linear_address(segment, offset)));
    } else if constexpr (sizeof(T) == 4) {
        if (offset <= 0xFFFC)
            return static_cast<T>(memory.read32(linear_address(segment, offset)));
    }
    std::make_unsigned_t<T> value = 0;
    for (unsigned i = 0; i < sizeof(T); ++i) {
        const std::uint16_t at = static_cast<std::uint16_t>(offset + i);
        value |= static_cast<std::make_unsigned_t<T>>(
            std::make_unsigned_t<T>{memory.read8(linear_address(segment, at))} << (8 * i));
    }
    return static_cast<T>(value);
}

template <typename T>
[[gnu::always_inline]] inline void far_store(std::uint16_t segment, std::uint16_t offset, T value)
{
    static_assert(std::is_integral_v<T>, "far pointers reach integers only");
    MemoryBus& memory = bound_memory();
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (unsigned i = 0; i < sizeof(T); ++i) {
        const std::uint16_t at = static_cast<std::uint16_t>(offset + i);
        memory.write8(linear_address(segment, at), static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

// What *p and p[i] give: a place in emulated memory that reads and writes like a T.
template <typename T>
class far_ref {
public:
    constexpr far_ref(std::uint16_t segment, std::uint16_t offset) : segment_(segment), offset_(offset) {}

    operator T() const { return far_load<T>(segment_, offset_); }
    far_ref& operator=(T value)
    {
        far_store<T>(segment_, offset_, value);
        return *this;
    }
    far_ref& operator=(const far_ref& other) { return *this = static_cast<T>(other); }

private:
    std::uint16_t segment_;
    std::uint16_t offset_;
};

template <typename T>
class far_ptr {
public:
    constexpr far_ptr() = default;
    constexpr far_ptr(std::nullptr_t) {}
    constexpr far_ptr(std::uint16_t segment, std::uint16_t offset) : segment_(segment), offset_(offset) {}
    // Casting between far pointer types keeps the address, as (type far *)p does in C; any far
    // pointer converts to a void one without a cast.
    template <typename U>
    constexpr explicit(!std::is_void_v<T>) far_ptr(far_ptr<U> other) : segment_(other.segment()), offset_(other.offset())
    {}

    constexpr std::uint16_t segment() const { return segment_; }
    constexpr std::uint16_t offset() const { return offset_; }
    constexpr std::uint32_t linear() const { return linear_address(segment_, offset_); }

    constexpr bool operator==(const far_ptr&) const = default;
    constexpr bool operator==(std::nullptr_t) const { return segment_ == 0 && offset_ == 0; }
    constexpr explicit operator bool() const { return !(*this == nullptr); }

    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr far_ptr operator+(N n) const
    {
        const auto step = static_cast<std::uint32_t>(static_cast<std::int64_t>(n) * element_size);
        return far_ptr(segment_, static_cast<std::uint16_t>(offset_ + step));
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr far_ptr operator-(N n) const
    {
        return *this + (-static_cast<std::int64_t>(n));
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr far_ptr& operator+=(N n)
    {
        return *this = *this + n;
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr far_ptr& operator-=(N n)
    {
        return *this = *this - n;
    }
    constexpr far_ptr& operator++() requires(!std::is_void_v<T>) { return *this += 1; }
    constexpr far_ptr operator++(int) requires(!std::is_void_v<T>)
    {
        far_ptr before = *this;
        *this += 1;
        return before;
    }

    far_ref<std::remove_const_t<T>> operator*() const requires(!std::is_void_v<T>)
    {
        return {segment_, offset_};
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    far_ref<std::remove_const_t<T>> operator[](N n) const
    {
        const far_ptr at = *this + n;
        return {at.segment_, at.offset_};
    }

private:
    static constexpr std::uint32_t element_size = [] {
        if constexpr (std::is_void_v<T>)
            return 1u;
        else
            return static_cast<std::uint32_t>(sizeof(T));
    }();

    std::uint16_t segment_ = 0;
    std::uint16_t offset_ = 0;
};

}  // namespace pc

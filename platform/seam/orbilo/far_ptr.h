#pragma once
// Far and huge pointers of the emulated real-mode machine, and the DOS data model in far memory.
//
// A far pointer is a segment and a 16-bit offset. Arithmetic changes only the offset and wraps
// it at 65,536, so a pointer never leaves its 64 KB window; the byte it names is at linear
// address segment x 16 + offset. Every access goes through the bound machine's memory, so a
// far pointer can reach emulated memory only, never host memory. Accesses wider than a byte are
// little-endian, and each byte wraps within the segment, as on an 8086.
//
// An element in far memory has the size the DOS compilers gave its type: char 8 bits, short and
// int 16, long 32, a far pointer 4 (offset, then segment); p + 1 steps by that size. So
// far_ptr<int> and far_ptr<unsigned> reach 16-bit words, as `int far *` did, and a 32-bit
// element is far_ptr<long>. The value read is the host type, sign- or zero-extended.
// A huge pointer (huge_ptr) is a far pointer whose arithmetic carries into the segment: it is
// kept normalised (offset below 16), so it walks across 64 KB boundaries.

#include "needs_cxx20.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_bus.h"

namespace pc {

constexpr std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset)
{
    return ((std::uint32_t{segment} << 4) + offset) & AddressMask;
}

template <typename T>
class far_ptr;
template <typename T>
class huge_ptr;

// How a DOS type is kept in far memory: its size there and the unsigned word that holds it.
template <typename T>
struct dos_layout {
    static_assert(std::is_integral_v<T>, "far pointers reach integers and far pointers only");
    static constexpr unsigned bytes = std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ? 2
                                      : std::is_same_v<T, long> || std::is_same_v<T, unsigned long> ? 4
                                                                                                     : sizeof(T);
    using word = std::conditional_t<bytes == 1, std::uint8_t,
                                    std::conditional_t<bytes == 2, std::uint16_t,
                                                       std::conditional_t<bytes == 4, std::uint32_t, std::uint64_t>>>;
    // Sign-extended for a signed type, as the DOS compilers widened a word.
    static T from_word(word w) { return static_cast<T>(static_cast<std::conditional_t<std::is_signed_v<T>, std::make_signed_t<word>, word>>(w)); }
    static word to_word(T value) { return static_cast<word>(value); }
};
template <typename T>
struct dos_layout<far_ptr<T>> {
    static constexpr unsigned bytes = 4;
    using word = std::uint32_t;
    static far_ptr<T> from_word(word w) { return far_ptr<T>(static_cast<std::uint16_t>(w >> 16), static_cast<std::uint16_t>(w)); }
    static word to_word(far_ptr<T> p) { return (std::uint32_t{p.segment()} << 16) | p.offset(); }
};

// The size of a T in far memory (1 for void, so that a void pointer steps by bytes).
template <typename T>
constexpr std::uint32_t dos_size_of()
{
    if constexpr (std::is_void_v<T>)
        return 1;
    else
        return dos_layout<std::remove_cv_t<T>>::bytes;
}

// Always inline: a far access is a load or a store in the routine that makes it, and a routine
// called with no machine bound is found (and named) by its own call to no_machine_running.
template <typename T>
[[gnu::always_inline]] inline T far_load(std::uint16_t segment, std::uint16_t offset)
{
    using layout = dos_layout<T>;
    using word = typename layout::word;
    MemoryBus& memory = bound_memory();
    if constexpr (layout::bytes == 1) {
        return layout::from_word(memory.read8(linear_address(segment, offset)));
    } else if constexpr (layout::bytes == 4) {
        if (offset <= 0xFFFC)
            return layout::from_word(memory.read32(linear_address(segment, offset)));
    }
    word value = 0;
    for (unsigned i = 0; i < layout::bytes; ++i) {
        const std::uint16_t at = static_cast<std::uint16_t>(offset + i);
        value |= static_cast<word>(word{memory.read8(linear_address(segment, at))} << (8 * i));
    }
    return layout::from_word(value);
}

template <typename T>
[[gnu::always_inline]] inline void far_store(std::uint16_t segment, std::uint16_t offset, T value)
{
    using layout = dos_layout<T>;
    MemoryBus& memory = bound_memory();
    const auto bits = layout::to_word(value);
    for (unsigned i = 0; i < layout::bytes; ++i) {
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

    // C's compound assignments and increments on an element, each a load and a store. The
    // arithmetic is the host's on the element's value; the store keeps the element's DOS width.
    template <typename V> far_ref& operator+=(V v) { return *this = static_cast<T>(get() + v); }
    template <typename V> far_ref& operator-=(V v) { return *this = static_cast<T>(get() - v); }
    template <typename V> far_ref& operator*=(V v) { return *this = static_cast<T>(get() * v); }
    template <typename V> far_ref& operator/=(V v) { return *this = static_cast<T>(get() / v); }
    template <typename V> far_ref& operator%=(V v) { return *this = static_cast<T>(get() % v); }
    template <typename V> far_ref& operator&=(V v) { return *this = static_cast<T>(get() & v); }
    template <typename V> far_ref& operator|=(V v) { return *this = static_cast<T>(get() | v); }
    template <typename V> far_ref& operator^=(V v) { return *this = static_cast<T>(get() ^ v); }
    template <typename V> far_ref& operator<<=(V v) { return *this = static_cast<T>(get() << v); }
    template <typename V> far_ref& operator>>=(V v) { return *this = static_cast<T>(get() >> v); }
    far_ref& operator++() { return *this += 1; }
    far_ref& operator--() { return *this -= 1; }
    T operator++(int)
    {
        const T before = get();
        *this = static_cast<T>(before + 1);
        return before;
    }
    T operator--(int)
    {
        const T before = get();
        *this = static_cast<T>(before - 1);
        return before;
    }
    // The element's own value, where a conversion is not asked for (a printf argument, auto).
    T get() const { return far_load<T>(segment_, offset_); }
    // &p[i]: the element's far address.
    far_ptr<T> operator&() const { return far_ptr<T>(segment_, offset_); }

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
    // (char far *)0xB8000000L: the segment in the high word, the offset in the low one.
    static constexpr far_ptr from_bits(std::uint32_t bits)
    {
        return far_ptr(static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits));
    }
    constexpr std::uint32_t bits() const { return (std::uint32_t{segment_} << 16) | offset_; }

    constexpr std::uint16_t segment() const { return segment_; }
    constexpr std::uint16_t offset() const { return offset_; }
    constexpr std::uint32_t linear() const { return linear_address(segment_, offset_); }

    constexpr bool operator==(const far_ptr&) const = default;
    constexpr bool operator==(std::nullptr_t) const { return segment_ == 0 && offset_ == 0; }
    constexpr explicit operator bool() const { return !(*this == nullptr); }
    // Far pointers compare by offset alone, as the DOS compilers compared them: meaningful within
    // one segment.
    constexpr std::strong_ordering operator<=>(const far_ptr& other) const { return offset_ <=> other.offset_; }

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
    // The distance in elements within one segment, a 16-bit signed offset difference.
    constexpr std::ptrdiff_t operator-(const far_ptr& other) const requires(!std::is_void_v<T>)
    {
        return static_cast<std::int16_t>(offset_ - other.offset_) / static_cast<std::ptrdiff_t>(element_size);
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
    constexpr far_ptr& operator--() requires(!std::is_void_v<T>) { return *this -= 1; }
    constexpr far_ptr operator++(int) requires(!std::is_void_v<T>)
    {
        far_ptr before = *this;
        *this += 1;
        return before;
    }
    constexpr far_ptr operator--(int) requires(!std::is_void_v<T>)
    {
        far_ptr before = *this;
        *this -= 1;
        return before;
    }

    far_ref<std::remove_cv_t<T>> operator*() const requires(!std::is_void_v<T>)
    {
        return {segment_, offset_};
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    far_ref<std::remove_cv_t<T>> operator[](N n) const
    {
        const far_ptr at = *this + n;
        return {at.segment_, at.offset_};
    }

private:
    static constexpr std::uint32_t element_size = dos_size_of<T>();

    std::uint16_t segment_ = 0;
    std::uint16_t offset_ = 0;
};

// A huge pointer: a far pointer kept normalised, segment x 16 + offset with the offset below 16,
// whose arithmetic moves the linear address, so a walk carries into the segment. Comparisons
// and differences are of linear addresses. It converts to a far pointer of the same address.
template <typename T>
class huge_ptr {
public:
    constexpr huge_ptr() = default;
    constexpr huge_ptr(std::nullptr_t) {}
    constexpr huge_ptr(std::uint16_t segment, std::uint16_t offset) { set_linear(linear_address(segment, offset)); }
    template <typename U>
    constexpr explicit(!std::is_void_v<T>) huge_ptr(far_ptr<U> p) : huge_ptr(p.segment(), p.offset()) {}
    template <typename U>
    constexpr explicit(!std::is_void_v<T>) huge_ptr(huge_ptr<U> p) : huge_ptr(p.segment(), p.offset()) {}
    static constexpr huge_ptr from_bits(std::uint32_t bits)
    {
        return huge_ptr(static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits));
    }
    constexpr std::uint32_t bits() const { return (std::uint32_t{segment_} << 16) | offset_; }
    template <typename U>
    constexpr explicit(!std::is_void_v<U> && !std::is_same_v<U, T>) operator far_ptr<U>() const { return far_ptr<U>(segment_, offset_); }

    constexpr std::uint16_t segment() const { return segment_; }
    constexpr std::uint16_t offset() const { return offset_; }
    constexpr std::uint32_t linear() const { return linear_address(segment_, offset_); }

    constexpr bool operator==(const huge_ptr&) const = default;
    constexpr bool operator==(std::nullptr_t) const { return segment_ == 0 && offset_ == 0; }
    constexpr explicit operator bool() const { return !(*this == nullptr); }
    constexpr std::strong_ordering operator<=>(const huge_ptr& other) const { return linear() <=> other.linear(); }

    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr huge_ptr operator+(N n) const
    {
        huge_ptr moved;
        moved.set_linear(static_cast<std::uint32_t>(linear() + static_cast<std::int64_t>(n) * dos_size_of<T>()) & AddressMask);
        return moved;
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr huge_ptr operator-(N n) const
    {
        return *this + (-static_cast<std::int64_t>(n));
    }
    constexpr std::int32_t operator-(const huge_ptr& other) const requires(!std::is_void_v<T>)
    {
        return (static_cast<std::int32_t>(linear()) - static_cast<std::int32_t>(other.linear())) /
               static_cast<std::int32_t>(dos_size_of<T>());
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr huge_ptr& operator+=(N n)
    {
        return *this = *this + n;
    }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    constexpr huge_ptr& operator-=(N n)
    {
        return *this = *this - n;
    }
    constexpr huge_ptr& operator++() requires(!std::is_void_v<T>) { return *this += 1; }
    constexpr huge_ptr& operator--() requires(!std::is_void_v<T>) { return *this -= 1; }
    constexpr huge_ptr operator++(int) requires(!std::is_void_v<T>)
    {
        huge_ptr before = *this;
        *this += 1;
        return before;
    }
    constexpr huge_ptr operator--(int) requires(!std::is_void_v<T>)
    {
        huge_ptr before = *this;
        *this -= 1;
        return before;
    }

    far_ref<std::remove_cv_t<T>> operator*() const requires(!std::is_void_v<T>) { return {segment_, offset_}; }
    template <typename N>
        requires std::is_integral_v<N> && (!std::is_void_v<T>)
    far_ref<std::remove_cv_t<T>> operator[](N n) const
    {
        const huge_ptr at = *this + n;
        return {at.segment_, at.offset_};
    }

private:
    constexpr void set_linear(std::uint32_t linear)
    {
        segment_ = static_cast<std::uint16_t>(linear >> 4);
        offset_ = static_cast<std::uint16_t>(linear & 0xF);
    }

    std::uint16_t segment_ = 0;
    std::uint16_t offset_ = 0;
};

}  // namespace pc

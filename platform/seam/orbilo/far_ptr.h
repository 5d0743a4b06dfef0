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

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "memory_bus.h"

namespace pc {

constexpr std::uint32_t linear_address(std::uint16_t segment, std::uint16_t offset)
{
    return ((std::uint32_t{segment} << 4) + offset) & AddressMask;
}

template <typename T>
class far_ptr;

// void, spelled so that a template's use of far_ptr<void> waits for its instantiation (far_ptr<void>
// is defined after far_ref).
template <typename>
struct untyped {
    using type = void;
};

// A value's bits as another type of the same size (a float kept in far memory as its 32 bits);
// the web build's C++ library has no std::bit_cast.
template <typename To, typename From>
To same_bits(const From& value)
{
    static_assert(sizeof(To) == sizeof(From));
    To bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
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

// A struct or union of a translated program reached through far pointers: the translation
// writes, after its definition, functions that ADL finds here, which give its size in the DOS
// layout and read and write it member by member there:
//   constexpr std::uint32_t orbilo_dos_size(const T*);
//   void orbilo_dos_load(far_ptr<void> at, T& value);
//   void orbilo_dos_store(far_ptr<void> at, const T& value);
template <typename T>
concept dos_record = (std::is_class_v<T> || std::is_union_v<T>) && requires(const T* t) { orbilo_dos_size(t); };

// The size of a T in far memory (1 for void, so that a void pointer steps by bytes).
template <typename T>
constexpr std::uint32_t dos_size_of()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>)
        return 1;
    else if constexpr (std::is_array_v<U>)
        return static_cast<std::uint32_t>(std::extent_v<U>) * dos_size_of<std::remove_extent_t<U>>();
    else if constexpr (dos_record<U>)
        return orbilo_dos_size(static_cast<const U*>(nullptr));
    else if constexpr (std::is_pointer_v<U>)
        return 2;  // a near pointer
    else if constexpr (std::is_floating_point_v<U>)
        return sizeof(U);
    else
        return dos_layout<U>::bytes;
}

template <typename T>
class far_ref;
// What *p and p[i] give: the element's place, or for an element that is an array (a row of a
// table, an array member of a struct), the far address of its first element, as C decays it.
template <typename T>
struct far_place {
    using type = far_ref<T>;
};
template <typename T, std::size_t N>
struct far_place<T[N]> {
    using type = far_ptr<T>;
};
template <typename T>
using far_place_t = typename far_place<std::remove_cv_t<T>>::type;
template <typename T>
far_place_t<T> far_place_at(std::uint16_t segment, std::uint16_t offset)
{
    return far_place_t<T>(segment, offset);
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

// A near pointer is 16 bits in far memory, as in the DOS layout; the host's pointers are wider, so
// each near address a program stores there is given a word of its own (0 for null), which reads
// back as the same address. Its bits are not an offset in DS: only the program's own reads of it
// have a meaning, which is what a near pointer in a far struct is for.
// Ends the run with a message: a program stored more than 65,535 distinct near addresses in far memory.
[[noreturn]] void near_words_full();

class near_words {
public:
    static std::uint16_t word_of(const void* pointer)
    {
        if (pointer == nullptr)
            return 0;
        auto& table = instance();
        const auto found = table.words.find(pointer);
        if (found != table.words.end())
            return found->second;
        if (table.pointers.size() >= 0xFFFF)
            near_words_full();
        table.pointers.push_back(pointer);
        const auto word = static_cast<std::uint16_t>(table.pointers.size());
        table.words.emplace(pointer, word);
        return word;
    }
    // A word the program never stored (its own bits in far memory) reads as null.
    static const void* pointer_of(std::uint16_t word)
    {
        const auto& table = instance();
        return word == 0 || word > table.pointers.size() ? nullptr : table.pointers[word - 1];
    }

private:
    static near_words& instance()
    {
        static near_words table;
        return table;
    }
    std::vector<const void*> pointers;
    std::map<const void*, std::uint16_t> words;
};

// What *p and p[i] give: a place in emulated memory that reads and writes like a T.
template <typename T>
class far_ref {
public:
    constexpr far_ref(std::uint16_t segment, std::uint16_t offset) : segment_(segment), offset_(offset) {}

    operator T() const { return get(); }
    far_ref& operator=(const T& value)
    {
        if constexpr (dos_record<T>)
            orbilo_dos_store(far_ptr<typename untyped<T>::type>(segment_, offset_), value);
        else if constexpr (std::is_pointer_v<T>)
            far_store<std::uint16_t>(segment_, offset_, near_words::word_of(value));
        else if constexpr (std::is_same_v<T, float>)
            far_store<std::uint32_t>(segment_, offset_, same_bits<std::uint32_t>(value));
        else if constexpr (std::is_same_v<T, double>)
            far_store<std::uint64_t>(segment_, offset_, same_bits<std::uint64_t>(value));
        else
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
    T get() const
    {
        if constexpr (dos_record<T>) {
            T value{};
            orbilo_dos_load(far_ptr<typename untyped<T>::type>(segment_, offset_), value);
            return value;
        } else if constexpr (std::is_pointer_v<T>) {
            return static_cast<T>(const_cast<void*>(near_words::pointer_of(far_load<std::uint16_t>(segment_, offset_))));
        } else if constexpr (std::is_same_v<T, float>) {
            return same_bits<float>(far_load<std::uint32_t>(segment_, offset_));
        } else if constexpr (std::is_same_v<T, double>) {
            return same_bits<double>(far_load<std::uint64_t>(segment_, offset_));
        } else {
            return far_load<T>(segment_, offset_);
        }
    }
    // A pointer kept in far memory indexes and is followed as its value: `lines[i][j]` of a
    // `char far * far *lines`, `**pp`.
    template <typename N>
    decltype(auto) operator[](N i) const requires requires(T pointer, N n) { pointer[n]; }
    {
        return get()[i];
    }
    decltype(auto) operator*() const requires requires(T pointer) { *pointer; } { return *get(); }
    // &p[i]: the element's far address.
    far_ptr<T> operator&() const { return far_ptr<T>(segment_, offset_); }
    // A far pointer kept in far memory (a struct's link) tests and compares as its value.
    explicit operator bool() const requires std::is_class_v<T> { return static_cast<bool>(get()); }
    bool operator==(std::nullptr_t) const requires std::is_class_v<T> { return get() == nullptr; }

private:
    std::uint16_t segment_;
    std::uint16_t offset_;
};

// An integer as pointer arithmetic takes it: an integer, an enum constant, or an element of far
// memory that holds one (`video + s->y * 320`).
template <typename N>
concept dos_integer = std::is_integral_v<N> || std::is_enum_v<N> || requires(const N& n) {
    { n.get() } -> std::integral;
};
template <typename N>
constexpr std::int64_t integer_value(const N& n)
{
    if constexpr (std::is_integral_v<N> || std::is_enum_v<N>)
        return static_cast<std::int64_t>(n);
    else
        return static_cast<std::int64_t>(n.get());
}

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
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr far_ptr operator+(N n) const
    {
        const auto step = static_cast<std::uint32_t>(integer_value(n) * element_size());
        return far_ptr(segment_, static_cast<std::uint16_t>(offset_ + step));
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr far_ptr operator-(N n) const
    {
        return *this + (-integer_value(n));
    }
    // The distance in elements within one segment, a 16-bit signed offset difference.
    constexpr std::ptrdiff_t operator-(const far_ptr& other) const requires(!std::is_void_v<T>)
    {
        return static_cast<std::int16_t>(offset_ - other.offset_) / static_cast<std::ptrdiff_t>(element_size());
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr far_ptr& operator+=(N n)
    {
        return *this = *this + n;
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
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

    far_place_t<T> operator*() const requires(!std::is_void_v<T>)
    {
        return far_place_at<T>(segment_, offset_);
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    far_place_t<T> operator[](N n) const
    {
        const far_ptr at = *this + n;
        return far_place_at<T>(at.segment_, at.offset_);
    }

private:
    // Asked for where it is used, so that a struct may hold far pointers to its own kind.
    static constexpr std::uint32_t element_size() { return dos_size_of<T>(); }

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
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr huge_ptr operator+(N n) const
    {
        huge_ptr moved;
        moved.set_linear(static_cast<std::uint32_t>(linear() + integer_value(n) * dos_size_of<T>()) & AddressMask);
        return moved;
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr huge_ptr operator-(N n) const
    {
        return *this + (-integer_value(n));
    }
    constexpr std::int32_t operator-(const huge_ptr& other) const requires(!std::is_void_v<T>)
    {
        return (static_cast<std::int32_t>(linear()) - static_cast<std::int32_t>(other.linear())) /
               static_cast<std::int32_t>(dos_size_of<T>());
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    constexpr huge_ptr& operator+=(N n)
    {
        return *this = *this + n;
    }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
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

    far_place_t<T> operator*() const requires(!std::is_void_v<T>) { return far_place_at<T>(segment_, offset_); }
    template <typename N>
        requires dos_integer<N> && (!std::is_void_v<T>)
    far_place_t<T> operator[](N n) const
    {
        const huge_ptr at = *this + n;
        return far_place_at<T>(at.segment_, at.offset_);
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

// A member of a struct in far memory, read or written at its offset in the DOS layout by the
// functions orbilo-cc writes after the struct (orbilo_dos_load, orbilo_dos_store): D is its type
// there (a long as `long`), arrays are read element by element, everything else as its far_ref.
template <typename D, typename T>
void far_record_load(far_ptr<void> at, std::uint32_t offset, T& value)
{
    if constexpr (std::is_array_v<D>) {
        using E = std::remove_extent_t<D>;
        for (std::size_t i = 0; i < std::extent_v<D>; ++i)
            far_record_load<E>(at, offset + static_cast<std::uint32_t>(i) * dos_size_of<E>(), value[i]);
    } else {
        value = static_cast<T>(far_ref<D>(at.segment(), static_cast<std::uint16_t>(at.offset() + offset)).get());
    }
}

template <typename D, typename T>
void far_record_store(far_ptr<void> at, std::uint32_t offset, const T& value)
{
    if constexpr (std::is_array_v<D>) {
        using E = std::remove_extent_t<D>;
        for (std::size_t i = 0; i < std::extent_v<D>; ++i)
            far_record_store<E>(at, offset + static_cast<std::uint32_t>(i) * dos_size_of<E>(), value[i]);
    } else {
        far_ref<D>(at.segment(), static_cast<std::uint16_t>(at.offset() + offset)) = static_cast<D>(value);
    }
}

// A member of a struct in far memory, at its offset in the DOS layout: p->m is
// far_arrow<M>(p, offset), s.m (s an element in far memory) far_dot<M>(s, offset). The offset
// wraps within the segment, as the DOS compiler's address arithmetic did.
template <typename M, typename P>
far_place_t<M> far_arrow(const P& pointer, std::uint16_t offset)
{
    const auto p = [&] {
        if constexpr (requires { pointer.get(); })
            return pointer.get();
        else
            return pointer;
    }();
    return far_place_at<M>(p.segment(), static_cast<std::uint16_t>(p.offset() + offset));
}
template <typename M, typename S>
far_place_t<M> far_dot(const far_ref<S>& element, std::uint16_t offset)
{
    return far_arrow<M>(&element, offset);
}

}  // namespace pc

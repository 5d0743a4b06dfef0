#pragma once
// C's integer operators with the DOS compilers' types, for the arithmetic that orbilo-cc finds in
// a program's own macros. Outside macros the translation casts each result back to 16 bits where
// the source shows the operation; a macro's definition is one text for all its uses, whose
// operands may be ints at one use and longs at the next. There `a * b` is written as
// dos_op::mul(a, b), which takes the DOS type of each operand from the C++ type the translation
// gave it (int16_t an int, uint16_t an unsigned, int32_t a long, uint32_t an unsigned long; a char,
// a bool or an enum an int; the host's size_t, a sizeof, an unsigned) and computes as the 8086
// did: the usual conversions of 16-bit C, the result wrapped to its type. A literal among the
// operands is cast to its DOS type by the translation, since the host's int is 32 bits.
// Operands that are not integers (pointers, floating point) take the host's operator.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace dos_library {
[[noreturn]] void divide_error();

namespace dos_op {

template <typename T>
concept kept_scalar = requires { typename T::element; } && std::is_convertible_v<T, typename T::element>;

// An operand as C sees it: an element of far memory or an object kept there is its value,
// anything else (an array, a pointer) itself.
template <typename T>
constexpr decltype(auto) operand(T&& v)
{
    using Bare = std::remove_cvref_t<T>;
    if constexpr (requires { v.get(); })
        return v.get();
    else if constexpr (kept_scalar<Bare>)
        return static_cast<typename Bare::element>(v);
    else
        return std::forward<T>(v);
}

template <typename T>
using value_t = std::remove_cvref_t<decltype(operand(std::declval<T>()))>;

// The DOS type an operand of C++ type T stands for, after C's integer promotion.
template <typename T>
constexpr auto promoted_probe()
{
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool> || sizeof(T) == 1)
        return std::int16_t{};
    else if constexpr (sizeof(T) == 2)
        return T{};
    else if constexpr (sizeof(T) == 4)
        return T{};
    else if constexpr (std::is_signed_v<T>)
        return std::int16_t{};  // the host's ptrdiff_t: a difference of pointers, an int
    else
        return std::uint16_t{};  // the host's size_t: a sizeof, an unsigned
}
template <typename T>
using promoted_t = decltype(promoted_probe<T>());

template <typename T>
constexpr bool integral_operand = std::is_integral_v<T> || std::is_enum_v<T>;

// The rank of the usual conversions: int < unsigned < long < unsigned long.
template <typename T>
constexpr int rank = (sizeof(T) == 4 ? 2 : 0) + (std::is_unsigned_v<T> ? 1 : 0);
template <typename A, typename B>
using common_t = std::conditional_t<(rank<promoted_t<A>> >= rank<promoted_t<B>>), promoted_t<A>, promoted_t<B>>;

// The bits of a DOS value, sign-extended, in 64 bits: sums, products and logic wrap correctly in
// them, and the cast to the result's type keeps its low bits.
template <typename T>
constexpr std::uint64_t bits(T v)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

template <typename A, typename B, typename Op>
constexpr auto arithmetic(A&& a_in, B&& b_in, Op op)
{
    if constexpr (integral_operand<value_t<A>> && integral_operand<value_t<B>>) {
        using C = common_t<value_t<A>, value_t<B>>;
        return static_cast<C>(op(bits(static_cast<C>(operand(a_in))), bits(static_cast<C>(operand(b_in)))));
    } else {
        return op(operand(std::forward<A>(a_in)), operand(std::forward<B>(b_in)));
    }
}
template <typename A, typename B> constexpr auto add(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::plus<>{}); }
template <typename A, typename B> constexpr auto sub(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::minus<>{}); }
template <typename A, typename B> constexpr auto mul(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::multiplies<>{}); }
template <typename A, typename B> constexpr auto bit_and(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::bit_and<>{}); }
template <typename A, typename B> constexpr auto bit_or(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::bit_or<>{}); }
template <typename A, typename B> constexpr auto bit_xor(A&& a, B&& b) { return arithmetic(std::forward<A>(a), std::forward<B>(b), std::bit_xor<>{}); }

// Division and remainder truncate toward zero, signed or unsigned by the common type; a zero
// divisor is the 8086's divide error.
template <typename A, typename B, typename Op>
constexpr auto division(A&& a_in, B&& b_in, Op op)
{
    if constexpr (integral_operand<value_t<A>> && integral_operand<value_t<B>>) {
        using C = common_t<value_t<A>, value_t<B>>;
        using Wide = std::conditional_t<std::is_signed_v<C>, std::int64_t, std::uint64_t>;
        const C divisor = static_cast<C>(operand(b_in));
        if (divisor == 0)
            divide_error();
        return static_cast<C>(op(static_cast<Wide>(static_cast<C>(operand(a_in))), static_cast<Wide>(divisor)));
    } else {
        return op(operand(std::forward<A>(a_in)), operand(std::forward<B>(b_in)));
    }
}
template <typename A, typename B> constexpr auto div(A&& a, B&& b) { return division(std::forward<A>(a), std::forward<B>(b), std::divides<>{}); }
template <typename A, typename B> constexpr auto rem(A&& a, B&& b) { return division(std::forward<A>(a), std::forward<B>(b), std::modulus<>{}); }

// A shift has the promoted type of its left operand.
template <typename A, typename B>
constexpr auto shl(A&& a_in, B&& b_in)
{
    if constexpr (integral_operand<value_t<A>> && integral_operand<value_t<B>>) {
        using P = promoted_t<value_t<A>>;
        const auto count = static_cast<unsigned>(operand(b_in));
        return count >= 32 ? P{0} : static_cast<P>(bits(static_cast<P>(operand(a_in))) << count);
    } else {
        return operand(std::forward<A>(a_in)) << operand(std::forward<B>(b_in));
    }
}
template <typename A, typename B>
constexpr auto shr(A&& a_in, B&& b_in)
{
    if constexpr (integral_operand<value_t<A>> && integral_operand<value_t<B>>) {
        using P = promoted_t<value_t<A>>;
        const unsigned count = static_cast<unsigned>(operand(b_in)) >= 32 ? 31 : static_cast<unsigned>(operand(b_in));
        if constexpr (std::is_signed_v<P>)
            return static_cast<P>(static_cast<std::int64_t>(static_cast<P>(operand(a_in))) >> count);
        else
            return static_cast<P>(static_cast<std::uint64_t>(static_cast<P>(operand(a_in))) >> count);
    } else {
        return operand(std::forward<A>(a_in)) >> operand(std::forward<B>(b_in));
    }
}

// A comparison is made in the common type (-1 < 0x8000u is false) and gives an int, 0 or 1.
template <typename A, typename B, typename Op>
constexpr std::int16_t comparison(A&& a_in, B&& b_in, Op op)
{
    if constexpr (integral_operand<value_t<A>> && integral_operand<value_t<B>>) {
        using C = common_t<value_t<A>, value_t<B>>;
        return op(static_cast<std::int64_t>(static_cast<C>(operand(a_in))), static_cast<std::int64_t>(static_cast<C>(operand(b_in))));
    } else {
        return op(operand(std::forward<A>(a_in)), operand(std::forward<B>(b_in)));
    }
}
template <typename A, typename B> constexpr std::int16_t less(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::less<>{}); }
template <typename A, typename B> constexpr std::int16_t greater(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::greater<>{}); }
template <typename A, typename B> constexpr std::int16_t less_equal(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::less_equal<>{}); }
template <typename A, typename B> constexpr std::int16_t greater_equal(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::greater_equal<>{}); }
template <typename A, typename B> constexpr std::int16_t equal(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::equal_to<>{}); }
template <typename A, typename B> constexpr std::int16_t not_equal(A&& a, B&& b) { return comparison(std::forward<A>(a), std::forward<B>(b), std::not_equal_to<>{}); }

template <typename A>
constexpr auto negate(A&& a_in)
{
    if constexpr (integral_operand<value_t<A>>) {
        using P = promoted_t<value_t<A>>;
        return static_cast<P>(std::uint64_t{0} - bits(static_cast<P>(operand(a_in))));
    } else {
        return -operand(std::forward<A>(a_in));
    }
}
template <typename A>
constexpr auto complement(A&& a_in)
{
    using P = promoted_t<value_t<A>>;
    return static_cast<P>(~bits(static_cast<P>(operand(a_in))));
}

}  // namespace dos_op
}  // namespace dos_library

// The DOS compilers' integer arithmetic for the operators of a program's macros
// (orbilo/dos_arithmetic.h): the operands' DOS types from the C++ types the translation gives
// them, the usual conversions of 16-bit C, and the result wrapped to its type.

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "orbilo/dos_arithmetic.h"

namespace {

namespace op = dos_library::dos_op;
using std::int16_t;
using std::int32_t;
using std::uint16_t;
using std::uint32_t;

TEST(DosArithmetic, WrapsAtTheWidthOfTheCommonType)
{
    // OFFSET(x, y) ((y) * 320 + (x)) with unsigned ints: 250 * 320 wraps at 65,536.
    const uint16_t x = 10;
    const uint16_t y = 250;
    const auto offset = op::add(op::mul(y, int16_t{320}), x);
    static_assert(std::is_same_v<decltype(offset), const uint16_t>);
    EXPECT_EQ(offset, 14474);
    // An int overflows into its sign; a long does not.
    EXPECT_EQ(op::mul(int16_t{200}, int16_t{200}), -25536);
    EXPECT_EQ(op::mul(int32_t{200}, int16_t{200}), 40000);
    static_assert(std::is_same_v<decltype(op::mul(int32_t{1}, uint16_t{1})), int32_t>);
    static_assert(std::is_same_v<decltype(op::add(uint32_t{1}, int32_t{1})), uint32_t>);
    // A char, a bool and an enum are ints; the host's size_t (a sizeof) is an unsigned.
    static_assert(std::is_same_v<decltype(op::add('a', true)), int16_t>);
    static_assert(std::is_same_v<decltype(op::mul(sizeof(int32_t), int16_t{2})), uint16_t>);
    // RGB(r, g, b) of a 5-6-5 colour: the shifts are an int's.
    EXPECT_EQ(op::bit_or(op::bit_or(op::shl(int16_t{31}, int16_t{11}), op::shl(int16_t{63}, int16_t{5})), int16_t{31}), -1);
    EXPECT_EQ(op::shr(int16_t{-32768}, int16_t{15}), -1);
    EXPECT_EQ(op::shr(uint16_t{0x8000}, int16_t{15}), 1);
    EXPECT_EQ(op::negate(uint16_t{1}), 65535);
    EXPECT_EQ(op::complement(int16_t{0}), -1);
}

TEST(DosArithmetic, ComparesAndDividesInTheCommonType)
{
    // -1 < 0x8000u converts -1 to 65535.
    EXPECT_EQ(op::less(int16_t{-1}, uint16_t{0x8000}), 0);
    EXPECT_EQ(op::less(int16_t{-1}, int32_t{0x8000}), 1);
    EXPECT_EQ(op::div(int16_t{-7}, int16_t{2}), -3);
    EXPECT_EQ(op::rem(int16_t{-7}, int16_t{2}), -1);
    EXPECT_EQ(op::div(int16_t{-2}, uint16_t{2}), 32767);
    // Pointers and floating point take the host's operators.
    unsigned char buffer[8] = {};
    *op::add(buffer, int16_t{3}) = 7;
    EXPECT_EQ(buffer[3], 7);
    EXPECT_DOUBLE_EQ(op::div(1.0, int16_t{4}), 0.25);
    static_assert(op::mul(int16_t{300}, int16_t{300}) == 24464, "usable in constant expressions");
}

}  // namespace

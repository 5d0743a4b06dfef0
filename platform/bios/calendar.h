#pragma once
// Dates as the PC's clock and DOS keep them: a day count from the machine's start date, turned
// into year, month and day of the Gregorian calendar, with the day of the week (0 Sunday).

#include <cstdint>

namespace pc {

struct CalendarDate {
    int year = 1993;
    int month = 1;
    int day = 1;
    int weekday = 5;  // 1 January 1993 was a Friday
};

// The date days after from (negative days go back).
CalendarDate date_after(CalendarDate from, std::int64_t days);
// Days from 1 January 1970 to date.
std::int64_t days_since_1970(CalendarDate date);
// Whether year, month and day name a real date.
bool valid_date(int year, int month, int day);

constexpr std::uint8_t to_bcd(int value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }
// The value of two BCD digits, or -1 when either is no digit.
constexpr int from_bcd(std::uint8_t bcd)
{
    return (bcd >> 4) > 9 || (bcd & 0x0F) > 9 ? -1 : (bcd >> 4) * 10 + (bcd & 0x0F);
}

}  // namespace pc

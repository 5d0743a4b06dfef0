#include "bios/calendar.h"

namespace pc {

namespace {

// Days from 1 March of year 0 of the proleptic calendar, and back (the usual civil-date
// arithmetic on 400-year eras).
std::int64_t days_from_civil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

CalendarDate civil_from_days(std::int64_t z)
{
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CalendarDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
    // Day 0 (1 March of year 0) was a Wednesday.
    date.weekday = static_cast<int>(((z % 7) + 7 + 3) % 7);
    return date;
}

}  // namespace

CalendarDate date_after(CalendarDate from, std::int64_t days)
{
    return civil_from_days(days_from_civil(from.year, from.month, from.day) + days);
}

std::int64_t days_since_1970(CalendarDate date)
{
    return days_from_civil(date.year, date.month, date.day) - days_from_civil(1970, 1, 1);
}

bool valid_date(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return civil_from_days(days_from_civil(year, month, day)).day == day;
}

}  // namespace pc

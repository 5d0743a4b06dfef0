// Values the front end reads from its command line: the time of day of --start-time, refused
// whole when it is not what it looks like.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_error.h"
#include "option_args.h"
#include "options.h"

namespace {

TEST(StartTime, ReadsHoursMinutesAndSecondsAndRefusesTheRest)
{
    constexpr pc::Nanoseconds Second = 1'000'000'000;
    EXPECT_EQ(parse_args({"--start-time", "07:30"}).time_of_day_ns, (7 * 3600 + 30 * 60) * Second);
    EXPECT_EQ(parse_args({"--start-time", "23:59:59.5"}).time_of_day_ns, (23 * 3600 + 59 * 60 + 59) * Second + Second / 2);
    for (const char* bad :
         {"12:00:nan", "12:00:-nan", "12:00:inf", "12:00:60", "12:00:-1", "24:00", "12:60", "12", "12:x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_args({"--start-time", bad}), host::HostError);
    }
}

}  // namespace

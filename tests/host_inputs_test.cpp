// Values the front end reads from its command line: the time of day of --start-time and the
// frame rate of --fps, refused whole when they are not what they look like, and a --record name
// that reaches ffmpeg only as a file name. The rest of each is tested with its option group
// (window_options_test.cpp, recorder_test.cpp, cli/record.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ffmpeg_sink.h"
#include "frame_rate.h"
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

TEST(FrameRate, RefusesSignsInItsPartsAndWholePartsTooLarge)
{
    for (const char* bad : {"-0.5", "29.-5", "-29.97", "1844674407370955162.0", "9223372036854775807.5", "-1/-30"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(host::parse_frame_rate(bad), host::HostError);
    }
    EXPECT_EQ(host::parse_frame_rate("999.999999"), (host::FrameRate{999'999'999, 1'000'000}));
}

TEST(FfmpegArguments, OutputIsAlwaysAFileName)
{
    for (const host::VideoContainer container :
         {host::VideoContainer::mp4, host::VideoContainer::webm, host::VideoContainer::gif})
        for (const char* name : {"-y.mp4", "pipe:1.mp4", "out/v.mp4"}) {
            SCOPED_TRACE(name);
            const std::vector<std::string> args = host::ffmpeg_arguments(container, name);
            EXPECT_EQ(args.back(), std::string("file:") + name);
            EXPECT_EQ(std::count(args.begin(), args.end(), args.back()), 1);
        }
}

}  // namespace

// Values the front end reads from its command line: the keys of --keys as the BIOS queues them,
// the time of day of --start-time and the frame rate of --fps, refused whole when they are not
// what they look like, and a --record name that reaches ffmpeg only as a file name. The rest of each is tested with its option group
// (window_options_test.cpp, recorder_test.cpp, cli/record.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "record/ffmpeg_sink.h"
#include "run/frame_rate.h"
#include "files/host_error.h"
#include "run/key_script.h"
#include "option_args.h"
#include "options/options.h"

namespace {

TEST(KeyScript, NamedKeysGiveTheBiosCodes)
{
    const struct {
        const char* name;
        std::uint8_t ascii;
        std::uint8_t scan;
    } cases[] = {
        {"esc", 27, 0x01},  {"ENTER", 13, 0x1C}, {"space", 32, 0x39}, {"tab", 9, 0x0F},   {"backspace", 8, 0x0E},
        {"up", 0, 0x48},    {"down", 0, 0x50},   {"left", 0, 0x4B},   {"right", 0, 0x4D}, {"f1", 0, 0x3B},
        {"f5", 0, 0x3F},    {"F10", 0, 0x44},    {"a", 'a', 0},       {"#", '#', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc::KeyStroke key;
        ASSERT_TRUE(host::key_from_name(c.name, key));
        EXPECT_EQ(key.ascii, c.ascii);
        EXPECT_EQ(key.scan, c.scan);
    }
    pc::KeyStroke key;
    EXPECT_FALSE(host::key_from_name("f11", key));
    EXPECT_FALSE(host::key_from_name("escape", key));
}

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

// parse_decimal stands in for floating-point from_chars where the C++ library lacks it (the
// WebAssembly build); here it is held to from_chars itself.
TEST(Decimal, ReadsWhatFromCharsReads)
{
    for (const char* text : {"12.5", "0", "-3", ".5", "5.", "1e3", "1E-2", "007", "nan", "inf", "-inf", "", "+5",
                             " 5", "5 ", "0x10", "1e", "1.2.3", "e5", "-", ".", "12.5s", "infinity"}) {
        SCOPED_TRACE(text);
        const std::string_view view(text);
        double expected = 0;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), expected);
        const bool expected_ok = error == std::errc() && end == view.data() + view.size();
        double value = 0;
        ASSERT_EQ(host::parse_decimal(view, value), expected_ok);
        if (expected_ok) {
            EXPECT_EQ(std::isnan(value), std::isnan(expected));
            EXPECT_TRUE(std::isnan(expected) || value == expected);
        }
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

// ffmpeg writes to the descriptor it is handed, so that no user's name ("-y.mp4", "pipe:1.mp4")
// reaches its command line; an output that cannot seek is written as a stream.
TEST(FfmpegArguments, OutputIsTheHandedDescriptor)
{
    for (const host::VideoContainer container : {host::VideoContainer::mp4, host::VideoContainer::webm})
        for (const bool seekable : {true, false}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(container) << (seekable ? " seekable" : " stream"));
            const std::vector<std::string> args = host::ffmpeg_arguments(container, seekable);
            EXPECT_EQ(args.back(), seekable ? "file:/dev/fd/3" : "pipe:3");
            const bool fragmented = std::find(args.begin(), args.end(), "frag_keyframe+empty_moov") != args.end();
            EXPECT_EQ(fragmented, container == host::VideoContainer::mp4 && !seekable);
        }
}

}  // namespace

// The window's options: parsed into the window settings, bad values refused with the option's
// name, and every one listed by --help.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/host_error.h"
#include "option_args.h"
#include "options/options.h"

namespace {

// Runs argument lists through parse_args and checks the window part of the resulting options, the
// errors for refused values, and the help text. Accepted lists return a RunOptions; refused ones
// must throw host::HostError with the option's name in its message.
TEST(WindowOptions, ParseIntoTheWindowSettings)
{
    // An empty argument list shows the defaults that the later lists override.
    const host::RunOptions defaults = parse_args({});
    EXPECT_EQ(defaults.window.scale, 3);
    EXPECT_FALSE(defaults.window.fullscreen);
    EXPECT_EQ(defaults.window.filter, host::ViewFilter::smooth);

    // A value may follow as its own argument or after an equals sign; both forms are used here.
    const host::RunOptions options =
        parse_args({"--scale", "2", "--fullscreen", "--square-pixels", "--filter=nearest", "--stats"});
    EXPECT_EQ(options.window.scale, 2);
    EXPECT_TRUE(options.window.fullscreen);
    EXPECT_TRUE(options.window.square_pixels);
    EXPECT_EQ(options.window.filter, host::ViewFilter::nearest);
    EXPECT_TRUE(options.window.stats);

    const host::RunOptions timed = parse_args({"--speed", "1/8", "--start-at", "28s", "--side-view"});
    // 1/8 is exact in binary, so comparing doubles for equality holds.
    EXPECT_EQ(timed.window.speed, 0.125);
    EXPECT_EQ(timed.window.start_at_ns, 28'000'000'000);
    EXPECT_TRUE(timed.window.side_view);
    EXPECT_EQ(parse_args({"--speed=2.5"}).window.speed, 2.5);
}

TEST(WindowOptions, BadValuesNameTheOption)
{
    // The rows cover values out of range, trailing text, a missing value, a value given to a plain
    // switch, and a zero divisor. The last row has a well-formed time, like the 28s accepted
    // above; it is the pairing with --headless that must be refused.
    const struct {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--scale", "0"}, "--scale"},   {{"--scale", "9"}, "--scale"},   {{"--scale", "2x"}, "--scale"},
        {{"--scale"}, "--scale"},        {{"--filter", "blur"}, "--filter"}, {{"--stats=yes"}, "--stats"},
        {{"--speed", "16"}, "--speed"},  {{"--speed", "1/0"}, "--speed"}, {{"--speed", "nan"}, "--speed"},
        {{"--speed", "0.1"}, "--speed"}, {{"--start-at", "soon"}, "--start-at"},
        {{"--start-at", "5s", "--headless"}, "--start-at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        try {
            parse_args(c.args);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const host::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
        }
    }
}

TEST(WindowOptions, HelpListsThem)
{
    const std::string help = host::usage_text({"orbilo", "test"});
    // Placeholders such as N or TIME are part of the search, so rewording them in the help text
    // fails this test.
    for (const char* name : {"--scale N", "--fullscreen", "--square-pixels", "--filter nearest|smooth", "--stats", "--headless", "--version",
                             "--speed F", "--start-at TIME", "--side-view"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace

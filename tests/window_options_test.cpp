// The window's options: parsed into the window settings, bad values refused with the option's
// name, and every one listed by --help.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_error.h"
#include "option_args.h"
#include "options.h"

namespace {

TEST(WindowOptions, ParseIntoTheWindowSettings)
{
    const host::RunOptions defaults = parse_args({});
    EXPECT_EQ(defaults.window.scale, 3);
    EXPECT_FALSE(defaults.window.fullscreen);
    EXPECT_EQ(defaults.window.filter, host::ViewFilter::smooth);

    const host::RunOptions options =
        parse_args({"--scale", "2", "--fullscreen", "--square-pixels", "--filter=nearest", "--stats"});
    EXPECT_EQ(options.window.scale, 2);
    EXPECT_TRUE(options.window.fullscreen);
    EXPECT_TRUE(options.window.square_pixels);
    EXPECT_EQ(options.window.filter, host::ViewFilter::nearest);
    EXPECT_TRUE(options.window.stats);
}

TEST(WindowOptions, BadValuesNameTheOption)
{
    const struct {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--scale", "0"}, "--scale"},   {{"--scale", "9"}, "--scale"},   {{"--scale", "2x"}, "--scale"},
        {{"--scale"}, "--scale"},        {{"--filter", "blur"}, "--filter"}, {{"--stats=yes"}, "--stats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        try {
            parse_args(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const host::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
        }
    }
}

TEST(WindowOptions, HelpListsThem)
{
    const std::string help = host::usage_text({"orbilo", "test"});
    for (const char* name : {"--scale N", "--fullscreen", "--square-pixels", "--filter nearest|smooth", "--stats", "--headless", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace

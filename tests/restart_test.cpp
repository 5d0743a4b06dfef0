// The window's seek starts the program again: the command line of the restart, and the keys it
// carries through --typed-keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/host_error.h"
#include "window/restart.h"

namespace {

host::SplitArguments split_of(std::vector<std::string>& front_end, std::vector<std::string>& program)
{
    host::SplitArguments split;
    for (std::string& word : front_end)
        split.front_end.push_back(word.data());
    for (std::string& word : program)
        split.program.push_back(word.data());
    return split;
}

TEST(Restart, CommandLineReplacesTheMomentTheKeysAndTheWindowsStateOnly)
{
    struct Case {
        const char* what;
        std::vector<std::string> front_end;
        std::vector<std::string> program;
        std::vector<std::string> added;
        std::vector<std::string> restart;
    };
    const std::vector<host::TypedKeyEvent> keys = {{.usage = 0x29, .pressed = true, .time_ns = 1'500'000'000},
                                                   {.usage = 0x29, .pressed = false, .time_ns = 1'600'000'000}};
    const Case cases[] = {
        {"nothing given",
         {"prog"},
         {"prog"},
         {},
         {"prog", "--start-at", "12.000000000s", "--typed-keys", "+29@1.500000000s,-29@1.600000000s", "--"}},
        {"given options dropped in both spellings, others and the script kept in order",
         {"prog", "--scale", "2", "--keys", "a@1s", "--start-at=3s", "--speed", "4", "--side-view", "--stats",
          "--typed-keys", "+04@1s"},
         {"prog"},
         {"--speed", "2"},
         {"prog", "--scale", "2", "--keys", "a@1s", "--stats", "--start-at", "12.000000000s", "--typed-keys",
          "+29@1.500000000s,-29@1.600000000s", "--speed", "2", "--"}},
        {"the program's words after --, its options and a word like an option",
         {"prog", "--typed-keys=+05@2s"},
         {"prog", "--level", "3", "FILE", "--start-at"},
         {},
         {"prog", "--start-at", "12.000000000s", "--typed-keys", "+29@1.500000000s,-29@1.600000000s", "--", "--level",
          "3", "FILE", "--start-at"}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        host::RestartRequest request;
        request.start_at_ns = 12'000'000'000;
        request.typed_keys = keys;
        request.dropped = {"--speed", "--side-view"};
        request.added = c.added;
        EXPECT_EQ(host::restart_arguments(split_of(c.front_end, c.program), request), c.restart);
    }
}

// Typed keys, to the very nanosecond, read back as the restart wrote them; anything else is a
// bad option.
TEST(Restart, TypedKeysReadBackAsTheyWereTyped)
{
    const std::vector<host::TypedKeyEvent> keys = {
        {.usage = 0x04, .pressed = true, .time_ns = 0},
        {.usage = 0xE2, .pressed = true, .time_ns = 69'999'999'999},  // Alt, to the nanosecond
        {.usage = 0x04, .pressed = false, .time_ns = 70'000'000'001},
    };
    const std::string text = host::typed_keys_text(keys);
    std::vector<std::string> words = {"prog", "--typed-keys", text};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    const host::RunOptions options = host::parse_options(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(options.window.typed_keys.size(), keys.size()) << text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(options.window.typed_keys[i].usage, keys[i].usage);
        EXPECT_EQ(options.window.typed_keys[i].pressed, keys[i].pressed);
        EXPECT_EQ(options.window.typed_keys[i].time_ns, keys[i].time_ns);
    }
    for (std::string bad : {"04@1s", "+@1s", "+04", "+zz@1s", "+100@1s", "+04@soon", "+04@1s,"}) {
        std::vector<std::string> bad_words = {"prog", "--typed-keys", bad};
        std::vector<char*> bad_argv;
        for (std::string& word : bad_words)
            bad_argv.push_back(word.data());
        EXPECT_THROW(host::parse_options(static_cast<int>(bad_argv.size()), bad_argv.data()), host::HostError) << bad;
    }
}

}  // namespace

// The window's seek starts the program again: the command line of the restart, and the keys it
// carries through --typed-keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    const pc::KeyStroke esc{27, 1};
    const std::vector<host::ScriptedKey> keys = {{.key = esc, .time_ns = 1'500'000'000}};
    const Case cases[] = {
        {"nothing given", {"prog"}, {"prog"}, {},
         {"prog", "--start-at", "12.000000000s", "--typed-keys", "0x011b@1.500000000s", "--"}},
        {"given options dropped in both spellings, others and the script kept in order",
         {"prog", "--scale", "2", "--keys", "a@1s", "--start-at=3s", "--speed", "4", "--side-view", "--stats",
          "--typed-keys", "0x1e61@1s"},
         {"prog"},
         {"--speed", "2"},
         {"prog", "--scale", "2", "--keys", "a@1s", "--stats", "--start-at", "12.000000000s", "--typed-keys", "0x011b@1.500000000s",
          "--speed", "2", "--"}},
        {"the program's words after --, its options and a word like an option",
         {"prog", "--typed-keys=0x3062@2s"}, {"prog", "--level", "3", "FILE", "--start-at"}, {},
         {"prog", "--start-at", "12.000000000s", "--typed-keys", "0x011b@1.500000000s", "--", "--level", "3", "FILE",
          "--start-at"}},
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

// Every keystroke, at its very nanosecond or frame, reads back as it was written.
TEST(Restart, KeysReadBackAsTheyWereTyped)
{
    const std::vector<host::ScriptedKey> keys = {
        {.key = {0, 0x2D}, .time_ns = 0},                       // Alt+X: no ASCII
        {.key = {'a', 0x1E}, .time_ns = 69'999'999'999},        // to the nanosecond
        {.key = {',', 0x33}, .time_ns = 5'000'000'001},         // the script's own separator
        {.key = {'@', 0x03}, .frame = 900, .is_frame = true},   // at a frame
    };
    const std::vector<host::ScriptedKey> read = host::parse_key_script(host::key_script_text(keys));
    ASSERT_EQ(read.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].key.ascii, keys[i].key.ascii);
        EXPECT_EQ(read[i].key.scan, keys[i].key.scan);
        EXPECT_EQ(read[i].is_frame, keys[i].is_frame);
        EXPECT_EQ(read[i].time_ns, keys[i].time_ns);
        EXPECT_EQ(read[i].frame, keys[i].frame);
    }
    pc::KeyStroke key;
    for (const char* bad : {"0x2d0", "0x2d000", "0xg000", "0x-100"})
        EXPECT_FALSE(host::key_from_name(bad, key)) << bad;
}

}  // namespace

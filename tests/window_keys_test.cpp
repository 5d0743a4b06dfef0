// The window's own keys: which controls they are, and that none takes a key a program reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "window/window_keys.h"

namespace {

// The window's own controls take no key a program reads: P, Pause, [, ], Backspace and . reach
// the program unless F12 is held, and only F11 and F12 are the window's without it.
TEST(WindowKeys, ControlsTakeNoKeyOfTheProgram)
{
    for (const SDL_Scancode key :
         {SDL_SCANCODE_P, SDL_SCANCODE_PAUSE, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
          SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_PERIOD, SDL_SCANCODE_V, SDL_SCANCODE_F9, SDL_SCANCODE_RETURN})
        EXPECT_EQ(host::window_key_for(key, false), nullptr) << SDL_GetScancodeName(key);
    std::set<std::pair<int, bool>> taken;
    for (const host::WindowKey& row : host::window_keys()) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(row.with_host_key || host::is_window_only_key(row.key));
        EXPECT_TRUE(taken.insert({row.key, row.with_host_key}).second) << "two controls on one key";
        if (row.key != host::HostKey) {
            const host::WindowKey* found = host::window_key_for(row.key, row.with_host_key);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->control, row.control);
        }
        EXPECT_FALSE(row.help.empty());
    }
    EXPECT_EQ(host::window_key_for(SDL_SCANCODE_P, true)->control, host::WindowControl::pause);
    EXPECT_EQ(host::window_key_for(SDL_SCANCODE_F11, true)->control, host::WindowControl::fullscreen);
}

// --help lists every row of the table under the name the title uses.
TEST(WindowKeys, HelpListsTheTable)
{
    const std::vector<host::KeyHelp> help = host::window_keys_help();
    ASSERT_EQ(help.size(), host::window_keys().size() + 1);
    EXPECT_EQ(help.back().keys, "every other key");
    for (const host::WindowKey& row : host::window_keys())
        EXPECT_NE(std::find_if(help.begin(), help.end(), [&](const host::KeyHelp& h) { return h.keys == row.name; }),
                  help.end())
            << row.name;
    EXPECT_EQ(host::window_key_name(host::WindowControl::pause), "F12+P");
}

}  // namespace

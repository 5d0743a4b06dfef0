// Host keys as the BIOS queues them: ASCII and scan code by key position, as a US keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "window/window_keys.h"

namespace {

TEST(WindowKeys, KeysReachTheQueueAsTheBiosWouldQueueThem)
{
    const struct {
        const char* what;
        SDL_Scancode key;
        std::uint16_t mod;
        int ascii;  // -1: nothing queued
        int scan;
    } cases[] = {
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 27, 0x01},
        {"a", SDL_SCANCODE_A, KMOD_NONE, 'a', 0x1E},
        {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 0x1E},
        {"Caps Lock a", SDL_SCANCODE_A, KMOD_CAPS, 'A', 0x1E},
        {"Shift with Caps Lock", SDL_SCANCODE_Q, KMOD_RSHIFT | KMOD_CAPS, 'q', 0x10},
        {"z", SDL_SCANCODE_Z, KMOD_NONE, 'z', 0x2C},
        {"Ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, 3, 0x2E},
        {"Alt+x", SDL_SCANCODE_X, KMOD_LALT, 0, 0x2D},
        {"1", SDL_SCANCODE_1, KMOD_NONE, '1', 0x02},
        {"Shift+1", SDL_SCANCODE_1, KMOD_LSHIFT, '!', 0x02},
        {"Shift+'", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, '"', 0x28},
        {"Alt+1", SDL_SCANCODE_1, KMOD_LALT, 0, 0x78},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 13, 0x1C},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8, 0x0E},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 0x0F},
        {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, ' ', 0x39},
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0, 0x48},
        {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0, 0x4B},
        {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0, 0x53},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0, 0x3B},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, 0, 0x44},
        {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 0x54},
        {"Ctrl+F2", SDL_SCANCODE_F2, KMOD_LCTRL, 0, 0x5F},
        {"Alt+F10", SDL_SCANCODE_F10, KMOD_RALT, 0, 0x71},
        {"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, KMOD_NUM, '7', 0x47},
        {"keypad 7 without: Home", SDL_SCANCODE_KP_7, KMOD_NONE, 0, 0x47},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 13, 0x1C},
        {"F11 is the window's", SDL_SCANCODE_F11, KMOD_NONE, -1, 0},
        {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1, 0},
        {"Ctrl+1 has no code", SDL_SCANCODE_1, KMOD_LCTRL, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<pc::KeyStroke> stroke = host::bios_key_for(c.key, c.mod);
        if (c.ascii < 0) {
            EXPECT_FALSE(stroke.has_value());
            continue;
        }
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->ascii, c.ascii);
        EXPECT_EQ(stroke->scan, c.scan);
    }
}

TEST(WindowKeys, EveryLetterHasItsOwnScanCode)
{
    std::set<int> scans;
    for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_Z; ++key) {
        const auto stroke = host::bios_key_for(static_cast<SDL_Scancode>(key), KMOD_NONE);
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->ascii, 'a' + (key - SDL_SCANCODE_A));
        scans.insert(stroke->scan);
    }
    EXPECT_EQ(scans.size(), 26u);
}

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

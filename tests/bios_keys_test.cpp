// Every key of the keyboard: the scan codes a key sends, the shift state the BIOS keeps, and the
// keystrokes INT 16h gives, standard and enhanced, from the one key table.

#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <cstdint>
#include <set>
#include <vector>

#include "bios/bios_keys.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

// INT 16h function ah: AX, or -1 when the test functions find no key.
int key_service(std::uint8_t ah)
{
    REGS regs;
    regs.h.ah = ah;
    int86(0x16, &regs, &regs);
    if ((ah == 0x01 || ah == 0x11) && (regs.x.flags & pc::ZeroFlag) != 0)
        return -1;
    return regs.x.ax;
}

struct KeyCase {
    const char* what;
    std::vector<SDL_Scancode> before;  // pressed and let go first (the locks)
    std::vector<SDL_Scancode> held;    // held round the key
    SDL_Scancode key;
    int enhanced;  // AX of INT 16h 11h, -1 none
    int standard;  // AX of INT 16h 01h, -1 none (dropped)
};

TEST(KeyTable, EachKeyGivesTheKeystrokesOfAnEnhancedKeyboard)
{
    const KeyCase cases[] = {
        {"Esc", {}, {}, SDL_SCANCODE_ESCAPE, 0x011B, 0x011B},
        {"a", {}, {}, SDL_SCANCODE_A, 0x1E61, 0x1E61},
        {"Shift+a", {}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_A, 0x1E41, 0x1E41},
        {"Caps Lock, then a", {SDL_SCANCODE_CAPSLOCK}, {}, SDL_SCANCODE_A, 0x1E41, 0x1E41},
        {"Caps Lock, then Right Shift+q", {SDL_SCANCODE_CAPSLOCK}, {SDL_SCANCODE_RSHIFT}, SDL_SCANCODE_Q, 0x1071, 0x1071},
        {"Ctrl+c", {}, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_C, 0x2E03, 0x2E03},
        {"Right Ctrl+c", {}, {SDL_SCANCODE_RCTRL}, SDL_SCANCODE_C, 0x2E03, 0x2E03},
        {"Alt+x", {}, {SDL_SCANCODE_LALT}, SDL_SCANCODE_X, 0x2D00, 0x2D00},
        {"Shift+1", {}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_1, 0x0221, 0x0221},
        {"Alt+1", {}, {SDL_SCANCODE_RALT}, SDL_SCANCODE_1, 0x7800, 0x7800},
        {"Ctrl+1 gives nothing", {}, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_1, -1, -1},
        {"Shift+Tab", {}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_TAB, 0x0F00, 0x0F00},
        {"Shift+F1", {}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_F1, 0x5400, 0x5400},
        {"grey Up", {}, {}, SDL_SCANCODE_UP, 0x48E0, 0x4800},
        {"Ctrl+grey Left", {}, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_LEFT, 0x73E0, 0x7300},
        {"Ctrl+grey Up: enhanced only", {}, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_UP, 0x8DE0, -1},
        {"keypad 8 without Num Lock", {}, {}, SDL_SCANCODE_KP_8, 0x4800, 0x4800},
        {"Num Lock, then keypad 8", {SDL_SCANCODE_NUMLOCKCLEAR}, {}, SDL_SCANCODE_KP_8, 0x4838, 0x4838},
        {"Num Lock, then Shift+keypad 8", {SDL_SCANCODE_NUMLOCKCLEAR}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_KP_8, 0x4800, 0x4800},
        {"keypad Enter", {}, {}, SDL_SCANCODE_KP_ENTER, 0xE00D, 0x1C0D},
        {"keypad /", {}, {}, SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0x352F},
        {"F11: enhanced only", {}, {}, SDL_SCANCODE_F11, 0x8500, -1},
        {"Shift+F12", {}, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_F12, 0x8800, -1},
        {"Alt+Backspace: enhanced only", {}, {SDL_SCANCODE_LALT}, SDL_SCANCODE_BACKSPACE, 0x0E00, -1},
        {"Shift alone", {}, {}, SDL_SCANCODE_LSHIFT, -1, -1},
        {"a key of later keyboards", {}, {}, SDL_SCANCODE_LGUI, -1, -1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        for (const SDL_Scancode key : c.before) {
            machine.key_event(key, true);
            machine.key_event(key, false);
        }
        for (const SDL_Scancode key : c.held)
            machine.key_event(key, true);
        machine.key_event(c.key, true);
        machine.key_event(c.key, false);
        for (const SDL_Scancode key : c.held)
            machine.key_event(key, false);
        machine.sync();
        EXPECT_EQ(key_service(0x11), c.enhanced);
        EXPECT_EQ(key_service(0x01), c.standard);
        if (c.standard >= 0) {
            EXPECT_EQ(key_service(0x00), c.standard);
        }
        EXPECT_EQ(key_service(0x11), -1);  // taken, or dropped by the standard test as it cannot give it
        EXPECT_EQ(machine.ram_byte(0x417) & 0x0F, 0);  // every modifier let go
    }
}

TEST(KeyTable, ModifiersSendMakeAndBreakCodesAndKeepTheFlags)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    machine.start_port_log();
    machine.key_event(SDL_SCANCODE_RCTRL, true);
    machine.key_event(SDL_SCANCODE_LSHIFT, true);
    machine.key_event(SDL_SCANCODE_SCROLLLOCK, true);
    machine.sync();
    EXPECT_EQ(machine.ram_byte(0x417), 0x16);  // Scroll Lock on, Ctrl, Left Shift
    EXPECT_EQ(key_service(0x02), 0x0216);
    // 12h: AL as 02h; AH Right Ctrl down (bit 2) and Scroll Lock held (bit 4).
    EXPECT_EQ(key_service(0x12), 0x1416);
    machine.key_event(SDL_SCANCODE_SCROLLLOCK, false);
    machine.key_event(SDL_SCANCODE_LSHIFT, false);
    machine.key_event(SDL_SCANCODE_RCTRL, false);
    machine.sync();
    EXPECT_EQ(machine.ram_byte(0x417), 0x10);  // the lock stays on
    std::vector<std::uint8_t> codes;
    for (const pc::PortAccess& access : machine.port_log())
        if (access.port == 0x60 && !access.write)
            codes.push_back(access.value);
    const std::vector<std::uint8_t> want = {0xE0, 0x1D, 0x2A, 0x46, 0xC6, 0xAA, 0xE0, 0x9D};
    EXPECT_EQ(codes, want);
}

TEST(KeyTable, ATypedKeystrokeIsTypedWithTheModifiersItNeeds)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    machine.start_port_log();
    machine.schedule_key(pc::ns_from_ms(10), {'A', 0});
    machine.schedule_key(pc::ns_from_ms(300), {0, pc::ScanUp});
    machine.schedule_key(pc::ns_from_ms(600), {0xE9, 0});  // no key types it: stuffed into the buffer
    delay(1000);
    std::vector<std::uint8_t> codes;
    for (const pc::PortAccess& access : machine.port_log())
        if (access.port == 0x60 && !access.write)
            codes.push_back(access.value);
    const std::vector<std::uint8_t> want = {0x2A, 0x1E, 0x9E, 0xAA, 0xE0, 0x48, 0xE0, 0xC8};
    EXPECT_EQ(codes, want);
    EXPECT_EQ(key_service(0x00), 0x1E41);
    EXPECT_EQ(key_service(0x10), 0x48E0);
    EXPECT_EQ(key_service(0x00), 0x00E9);
    EXPECT_EQ(machine.ram_byte(0x417), 0);
}

TEST(KeyTable, TheTableNamesEachKeyOnceByUsageNameAndCode)
{
    std::set<int> usages;
    std::set<std::pair<int, bool>> makes;
    for (int usage = 0; usage < 0x100; ++usage) {
        const pc::KeyDefinition* key = pc::key_by_usage(usage);
        if (key == nullptr)
            continue;
        EXPECT_EQ(pc::key_by_name(key->name), key) << key->name;
        EXPECT_EQ(pc::key_by_make(key->make, key->extended), key) << key->name;
        usages.insert(usage);
        EXPECT_TRUE(makes.insert({key->make, key->extended}).second) << key->name;
    }
    EXPECT_EQ(usages.size(), 101u - 2u + 1u);  // a 101-key keyboard but Print Screen and Pause, and the 102nd key
}

}  // namespace

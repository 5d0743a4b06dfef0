// --keys on a machine: keys named as the key table names them, combinations typed with their
// modifiers held round them, and a key held down that the keyboard repeats until it is let go.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/host_error.h"
#include "machine_fixture.h"
#include "run/key_script.h"

namespace {

// The bytes a program read from port 60h during the script, and what INT 16h 10h gives then.
struct Typed {
    std::vector<std::uint8_t> codes;
    std::vector<int> keystrokes;
};

Typed type_script(const char* script, pc::Nanoseconds run_ns)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    machine.start_port_log();
    host::schedule_key_script(machine, host::parse_key_script(script));
    delay(static_cast<unsigned>(run_ns / 1'000'000));
    Typed typed;
    for (const pc::PortAccess& access : machine.port_log())
        if (access.port == 0x60 && !access.write)
            typed.codes.push_back(access.value);
    for (;;) {
        REGS regs;
        regs.h.ah = 0x11;
        int86(0x16, &regs, &regs);
        if ((regs.x.flags & pc::ZeroFlag) != 0)
            break;
        regs.h.ah = 0x10;
        int86(0x16, &regs, &regs);
        typed.keystrokes.push_back(regs.x.ax);
    }
    return typed;
}

TEST(KeyScript, NamesCombinationsAndHeldKeysReachTheKeyboard)
{
    const struct {
        const char* script;
        std::vector<std::uint8_t> codes;
        std::vector<int> keystrokes;
    } cases[] = {
        {"ctrl+c@10ms", {0x1D, 0x2E, 0xAE, 0x9D}, {0x2E03}},
        {"alt+x@10ms", {0x38, 0x2D, 0xAD, 0xB8}, {0x2D00}},
        {"shift+tab@10ms", {0x2A, 0x0F, 0x8F, 0xAA}, {0x0F00}},
        {"f12@10ms,PageDown@200ms", {0x58, 0xD8, 0xE0, 0x51, 0xE0, 0xD1}, {0x8600, 0x51E0}},
        {"NUMPAD5@10ms,kpenter@200ms", {0x4C, 0xCC, 0xE0, 0x1C, 0xE0, 0x9C}, {0x4C00, 0xE00D}},
        {",@10ms,+@200ms", {0x33, 0xB3, 0x4E, 0xCE}, {0x332C, 0x4E2B}},  // the keypad's + types it
        // Held for 0.7 s: the make code, three repeats (after 0.5 s, then 10.9 a second), the break.
        {"press:right@10ms,release:right@710ms",
         {0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0x4D, 0xE0, 0xCD},
         {0x4DE0, 0x4DE0, 0x4DE0, 0x4DE0}},
        // A modifier held is not repeated; the letter typed under it is shifted.
        {"press:shift@10ms,a@700ms,release:shift@900ms", {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Typed typed = type_script(c.script, pc::ns_from_ms(1000));
        EXPECT_EQ(typed.codes, c.codes);
        EXPECT_EQ(typed.keystrokes, c.keystrokes);
    }
}

TEST(KeyScript, AHeldKeyRepeatsAtThePowerOnTypematicRate)
{
    // 2.5 s held: 1 make, then repeats from 0.5 s every 22/240 s: floor(2.0 / 0.091666) + 1 = 22.
    const Typed typed = type_script("press:a@0s,release:a@2.5s", pc::ns_from_ms(3000));
    EXPECT_EQ(typed.codes.size(), 1u + 22u + 1u);
    EXPECT_EQ(typed.codes.back(), 0x9E);
    EXPECT_EQ(typed.keystrokes.size(), 15u);  // the type-ahead buffer holds fifteen
}

TEST(KeyScript, RefusesWhatIsNotAKey)
{
    for (const char* bad : {"ctrl+@1s", "a+b@1s", "press:ctrl+c@1s", "windows@1s", "press:@1s",
                            "Escap@1s", "f13@1s"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(host::parse_key_script(bad), host::HostError);
    }
}

}  // namespace

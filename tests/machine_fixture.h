#pragma once
// A fresh emulated PC on virtual time, bound for the DOS-style calls. No front end attaches a
// console to it, so its text stays off the test's standard output (the console's transcript
// still records it).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/machine.h"
#include "orbilo/dos.h"

// One BIOS timer tick: the PIT's longest count at its input clock, rounded down to whole ns.
constexpr pc::Nanoseconds BiosTickNs = pc::Nanoseconds{pc::PitMaxReload} * pc::ns_from_ms(1000) / pc::PitInputHz;
static_assert(BiosTickNs == 54'925'401);

struct MachineTest : ::testing::Test {
    explicit MachineTest(pc::MachineConfig config = {}) : machine(config), binding(machine) {}

    std::uint8_t ram(std::uint32_t linear) const { return machine.ram_byte(linear); }
    // The byte at offset of the A000 window, as the CPU would read it now.
    std::uint8_t window(std::uint16_t offset) const { return machine.ram_byte(0xA0000 + offset); }
    // count bytes of memory from linear on.
    std::vector<std::uint8_t> ram_bytes(std::uint32_t linear, std::uint32_t count) const
    {
        std::vector<std::uint8_t> bytes(count);
        for (std::uint32_t i = 0; i < count; ++i)
            bytes[i] = ram(linear + i);
        return bytes;
    }
    // The first count bytes of the A000 window, all 64 KB unless fewer are asked for.
    std::vector<std::uint8_t> window_bytes(std::uint32_t count = 0x10000) const { return ram_bytes(0xA0000, count); }
    // The first linear address from linear on whose byte is no longer as in before, or -1.
    long first_ram_change(const std::vector<std::uint8_t>& before, std::uint32_t linear = 0) const
    {
        for (std::uint32_t i = 0; i < before.size(); ++i)
            if (ram(linear + i) != before[i])
                return static_cast<long>(linear + i);
        return -1;
    }
    // INT 10h function 00h: the BIOS mode set, as a program calls it.
    static void set_mode(std::uint8_t mode)
    {
        REGS regs;
        regs.h.ah = 0, regs.h.al = mode;
        int86(0x10, &regs, &regs);
    }
    // DAC colour register index as it holds now.
    pc::DacColor dac(int index) const { return machine.vga().dac().colors()[index]; }

    pc::Machine machine;
    pc::MachineBinding binding;
};

// Calls sample every millisecond of virtual time, from the time given to start on, until running
// is cleared.
struct Sampler {
    pc::Machine& machine;
    std::function<void()> sample;
    bool running = true;
    void start(pc::Nanoseconds at)
    {
        machine.schedule(at, [this, at] {
            if (!running)
                return;
            sample();
            start(at + pc::ns_from_ms(1));
        });
    }
};

#pragma once
// A fresh emulated PC on virtual time, bound for the DOS-style calls, with its console output
// kept off the test's standard output (the console's transcript still records it).

#include <gtest/gtest.h>

#include "machine.h"

struct MachineTest : ::testing::Test {
    static pc::MachineConfig quiet_config()
    {
        pc::MachineConfig config;
        config.console_output = nullptr;
        return config;
    }

    explicit MachineTest(pc::MachineConfig config = quiet_config()) : machine(config), binding(machine) {}

    std::uint8_t ram(std::uint32_t linear) const { return machine.ram_byte(linear); }
    // The byte at offset of the A000 window, as the CPU would read it now.
    std::uint8_t window(std::uint16_t offset) const { return machine.ram_byte(0xA0000 + offset); }

    pc::Machine machine;
    pc::MachineBinding binding;
};

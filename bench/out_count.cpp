// What callgrind counts for the port path benchmark (port_path_bench.cpp): one emulated PC in
// mode 13h, then a run of OUTs to one port, and the same loop without the OUT, each in a function
// of its own that callgrind's --toggle-collect picks out.
//
//   orbilo_out_count PORT INDEX   (PORT in hex: the data port of an indexed register, whose index
//                                  port is PORT - 1; INDEX in hex)

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "orbilo/dos.h"

constexpr int Outs = 100'000;

extern "C" {

[[gnu::noinline]] void orbilo_count_outs(std::uint16_t port)
{
    for (int i = 0; i < Outs; ++i) {
        outp(port, static_cast<std::uint8_t>(i));
        asm volatile("" ::: "memory");
    }
}

[[gnu::noinline]] void orbilo_count_loop(std::uint16_t port)
{
    for (int i = 0; i < Outs; ++i) {
        asm volatile("" : : "r"(port), "r"(i) : "memory");
    }
}
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orbilo_out_count PORT INDEX (hex)\n");
        return 2;
    }
    const auto port = static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 16));
    const auto index = static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 16));
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    REGS regs{};
    regs.x.ax = 0x13;
    int86(0x10, &regs, &regs);
    machine.sync();
    // The attribute controller takes its index and data at one port, in turn.
    if (port != 0x3C0)
        outp(static_cast<std::uint16_t>(port - 1), index);
    orbilo_count_outs(port);
    orbilo_count_loop(port);
    std::printf("%d\n", Outs);
    return 0;
}

// The timer at its ports, as DOS programs used it in their loops: a latched read of counter 0
// (sub-tick timing), a poll of port 61h (a wait on counter 2's output or on the refresh toggle),
// and a new count for counter 2 while its square wave runs (a tune). Each on virtual time, each
// read moving the clock on by the bus's microsecond, so the timer interrupts come as they would.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "machine/machine.h"
#include "orbilo/dos.h"

namespace {

constexpr int ReadsPerIteration = 1024;

// Runs `read` ReadsPerIteration times an iteration, summing what it gives.
template <typename Read>
void read_loop(benchmark::State& state, Read read)
{
    unsigned sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < ReadsPerIteration; ++i)
            sum += read();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * ReadsPerIteration);
}

void BM_TimerLatchedCountRead(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    outp(0x43, 0x34);  // mode 2, as sub-tick timing sets it
    outp(0x40, 0);
    outp(0x40, 0);
    read_loop(state, [] {
        outp(0x43, 0x00);
        const auto low = static_cast<unsigned>(inp(0x40));
        return low | static_cast<unsigned>(inp(0x40)) << 8;
    });
}
BENCHMARK(BM_TimerLatchedCountRead);

void BM_TimerPortBPoll(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    outp(0x61, 0x01);  // counter 2 counting, the speaker off
    read_loop(state, [] { return static_cast<unsigned>(inp(0x61)); });
}
BENCHMARK(BM_TimerPortBPoll);

void BM_TimerNewToneCount(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    outp(0x43, 0xB6);
    outp(0x42, 0x00);
    outp(0x42, 0x10);
    outp(0x61, 0x03);
    std::uint16_t count = 0x1000;
    for (auto _ : state) {
        for (int i = 0; i < ReadsPerIteration; ++i) {
            count = static_cast<std::uint16_t>(count == 0x1000 ? 0x0800 : 0x1000);
            outp(0x42, static_cast<std::uint8_t>(count));
            outp(0x42, static_cast<std::uint8_t>(count >> 8));
            benchmark::DoNotOptimize(inp(0x61));  // a microsecond on between the writes
        }
    }
    state.SetItemsProcessed(state.iterations() * ReadsPerIteration);
}
BENCHMARK(BM_TimerNewToneCount);

}  // namespace

// The first three stages: one frame's drawing of the tunnel and of the sine curves, and the
// stages played through on virtual time. Each reports x_real_time: emulated seconds run per host
// second (a tunnel frame lasts one BIOS tick, a sine frame its 8 ms wait).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "machine/machine.h"
#include "chips/pit.h"
#include "orbilo.h"

namespace {

constexpr double BiosTickSeconds = pc::PitMaxReload / static_cast<double>(pc::PitInputHz);
constexpr double SineFrameSeconds = 0.008;

void BM_TunnelFrameDrawing(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    orbilo::scene_state s;
    unsigned char colour = 25;
    for (auto _ : state) {
        // Draw_Tunnel's rings; its tick wait is the frame's remaining time.
        for (std::int16_t radius = 20; radius < 260; radius = static_cast<std::int16_t>(radius + 8))
            orbilo::Sineme(0, 0, colour, radius, s.delta, 0, 4, 1);
        colour = colour == 25 ? 30 : 25;
    }
    state.counters["x_real_time"] =
        benchmark::Counter(BiosTickSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TunnelFrameDrawing)->UseRealTime();

void BM_SineFrameDrawing(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    for (auto _ : state)
        orbilo::Draw_Sine(1.39f, 1.29f, 1.19f);
    state.counters["x_real_time"] =
        benchmark::Counter(SineFrameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SineFrameDrawing)->UseRealTime();

// SGM, the ellipse, the flash, the tunnel and the sine stage, as main plays them.
void BM_ThreeStagesOnVirtualTime(benchmark::State& state)
{
    double emulated_seconds = 0;
    static bool reported = false;  // one line of stage durations for the whole run
    for (auto _ : state) {
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        orbilo::scene_state s;
        const auto host_start = std::chrono::steady_clock::now();
        SGM(0x13);
        const pc::Nanoseconds t0 = machine.now();
        orbilo::Play_Ellipse(&s);
        const pc::Nanoseconds t1 = machine.now();
        orbilo::Flash_Screen();
        const pc::Nanoseconds t2 = machine.now();
        orbilo::Play_Tunnel(&s);
        const pc::Nanoseconds t3 = machine.now();
        orbilo::Play_Sines(&s);
        const pc::Nanoseconds t4 = machine.now();
        emulated_seconds += pc::seconds_from_ns(t4 - t0);
        if (!reported) {
            const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - host_start).count();
            std::printf("stages on virtual time: ellipse %.3f s, flash %.3f s, tunnel %.3f s, sines %.3f s; "
                        "%.3f emulated s in %.3f host s: %.0fx real time\n",
                        pc::seconds_from_ns(t1 - t0), pc::seconds_from_ns(t2 - t1), pc::seconds_from_ns(t3 - t2),
                        pc::seconds_from_ns(t4 - t3), pc::seconds_from_ns(t4 - t0), host,
                        pc::seconds_from_ns(t4 - t0) / host);
            reported = true;
        }
    }
    state.counters["x_real_time"] = benchmark::Counter(emulated_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreeStagesOnVirtualTime)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

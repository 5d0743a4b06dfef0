// The port path: what one OUT to a VGA register costs, and what that makes of a mode X program.
//
//   An OUT to the sequencer's Map Mask, the graphics controller's Bit Mask and the attribute
//   controller, timed in process, and counted in instructions: orbilo_out_count (out_count.cpp)
//   under valgrind's callgrind, its loop of OUTs less the same loop without them (goal: at most
//   30 each; skipped where valgrind is not installed).
//   The mode Z example (modez_pages --headless) against its plain-array twin: the same frame
//   loop, its Map Mask a variable and its planes four arrays, drawing as many frames as the
//   example shows in its emulated time (main.cpp prints the ratio of interleaved rounds).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_run.h"
#include "machine/machine.h"
#include "orbilo/dos.h"
#include "ratios.h"
#include "vga/vga_timing.h"

namespace {

namespace fs = std::filesystem;

constexpr double OutInstructionsGoal = 30;
constexpr double ModezTwinGoal = 3.0;
constexpr int ModezSeconds = 10;

// The registers, by data port and index.
struct OutTarget {
    const char* name;
    std::uint16_t port;
    std::uint8_t index;
};
constexpr OutTarget SequencerMapMask{"sequencer Map Mask", 0x3C5, 0x02};
constexpr OutTarget GraphicsBitMask{"graphics controller Bit Mask", 0x3CF, 0x08};
constexpr OutTarget AttributeController{"attribute controller", 0x3C0, 0x00};

void time_outs(benchmark::State& state, const OutTarget& target)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    REGS regs{};
    regs.x.ax = 0x13;
    int86(0x10, &regs, &regs);
    if (target.port != 0x3C0)
        outp(static_cast<std::uint16_t>(target.port - 1), target.index);
    std::uint8_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            outp(target.port, value++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Out_SequencerMapMask(benchmark::State& state) { time_outs(state, SequencerMapMask); }
void BM_Out_GraphicsBitMask(benchmark::State& state) { time_outs(state, GraphicsBitMask); }
void BM_Out_AttributeController(benchmark::State& state) { time_outs(state, AttributeController); }
BENCHMARK(BM_Out_SequencerMapMask);
BENCHMARK(BM_Out_GraphicsBitMask);
BENCHMARK(BM_Out_AttributeController);

// The inclusive instruction count of function in a callgrind output file, or -1.
double callgrind_total(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0 || line.rfind("totals: ", 0) == 0)
            return std::stod(line.substr(line.find(' ') + 1));
    return -1;
}

double counted_instructions(const OutTarget& target, const char* function)
{
    const fs::path out = fs::temp_directory_path() / ("orbilo-bench-out-" + std::to_string(::getpid()));
    char port[8], index[8];
    std::snprintf(port, sizeof port, "%X", target.port);
    std::snprintf(index, sizeof index, "%X", target.index);
    const bench::ChildRun run =
        bench::run_child({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string(),
                          std::string("--toggle-collect=") + function,
                          bench::build_program("bench/orbilo_out_count").string(), port, index});
    const double total = run.ok() ? callgrind_total(out) : -1;
    std::error_code ignored;
    fs::remove(out, ignored);
    return total;
}

void count_outs(benchmark::State& state, const OutTarget& target)
{
    constexpr double Outs = 100'000;
    double per_out = 0;
    for (auto _ : state) {
        const double with_outs = counted_instructions(target, "orbilo_count_outs");
        const double loop_only = counted_instructions(target, "orbilo_count_loop");
        if (with_outs < 0 || loop_only < 0) {
            state.SkipWithError("valgrind --tool=callgrind did not run orbilo_out_count (is valgrind installed?)");
            return;
        }
        // To a tenth: the two runs' own set-up differs by a few instructions in all.
        per_out = std::round((with_outs - loop_only) / Outs * 10) / 10;
    }
    state.counters["instructions_per_out"] = per_out;
    std::printf("OUT to the %s: %.1f instructions (goal: at most %.0f)%s\n", target.name, per_out, OutInstructionsGoal,
                per_out <= OutInstructionsGoal ? "" : "  MISSED");
}

void BM_OutInstructions_SequencerMapMask(benchmark::State& state) { count_outs(state, SequencerMapMask); }
void BM_OutInstructions_GraphicsBitMask(benchmark::State& state) { count_outs(state, GraphicsBitMask); }
void BM_OutInstructions_AttributeController(benchmark::State& state) { count_outs(state, AttributeController); }
BENCHMARK(BM_OutInstructions_SequencerMapMask)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutInstructions_GraphicsBitMask)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutInstructions_AttributeController)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- modez_pages and its twin.

void BM_ModezPages_Headless(benchmark::State& state)
{
    const std::string program = bench::build_program("modez_pages").string();
    for (auto _ : state) {
        const bench::ChildRun run =
            bench::run_child({program, "--headless", "--run-for", std::to_string(ModezSeconds) + "s"});
        if (!run.ok()) {
            state.SkipWithError(("modez_pages --headless failed: " + run.failure).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_ModezPages_Headless)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The example's frame loop on plain arrays: two pages of 32,000 bytes in each of four planes.
namespace twin {

constexpr int NumBalls = 6;
constexpr int BallRadius = 18;
constexpr std::uint16_t PageBytes = 32000;

unsigned char planes[4][65536];
std::uint8_t map_mask = 0x0F;
std::uint16_t working_page = 0;

struct Ball {
    std::int16_t x, y, xv, yv, color;
};

inline void Write_Pixel(std::int16_t x, std::int16_t y, std::int16_t color)
{
    map_mask = static_cast<std::uint8_t>(1u << (x & 3));
    const std::uint16_t row = static_cast<std::uint16_t>(y);
    planes[x & 3]
          [static_cast<std::uint16_t>(working_page + (row << 6) + (row << 4) + static_cast<std::uint16_t>(x >> 2))] =
              static_cast<unsigned char>(color);
}

void Fill_Screen(std::int16_t color)
{
    map_mask = 0x0F;
    for (auto& plane : planes)
        std::memset(plane + working_page, static_cast<unsigned char>(color), PageBytes);
}

void Draw_Ball(const Ball& b)
{
    for (std::int16_t y = -BallRadius; y <= BallRadius; y++)
        for (std::int16_t x = -BallRadius; x <= BallRadius; x++)
            if (x * x + y * y <= BallRadius * BallRadius)
                Write_Pixel(static_cast<std::int16_t>(b.x + x), static_cast<std::int16_t>(b.y + y),
                            static_cast<std::int16_t>(b.color + (x + y < -BallRadius / 2 ? 0 : 2)));
}

void Move_Ball(Ball& b)
{
    b.x = static_cast<std::int16_t>(b.x + b.xv);
    b.y = static_cast<std::int16_t>(b.y + b.yv);
    if (b.x < BallRadius || b.x > 319 - BallRadius) {
        b.xv = static_cast<std::int16_t>(-b.xv);
        b.x = static_cast<std::int16_t>(b.x + 2 * b.xv);
    }
    if (b.y < BallRadius || b.y > 399 - BallRadius) {
        b.yv = static_cast<std::int16_t>(-b.yv);
        b.y = static_cast<std::int16_t>(b.y + 2 * b.yv);
    }
}

void Draw_Ribbon(std::int16_t frame)
{
    for (std::int16_t x = 0; x < 320; x++) {
        const auto center = static_cast<std::int16_t>(200 + 150 * std::sin((x * 2 + frame * 3) * 3.141592654 / 320.0));
        for (std::int16_t dy = -15; dy <= 15; dy += 2)
            Write_Pixel(x, static_cast<std::int16_t>(center + dy),
                        static_cast<std::int16_t>(32 + ((x + frame) / 8) % 24));
    }
}

void Run(int frames)
{
    Ball balls[NumBalls];
    for (int i = 0; i < NumBalls; i++)
        balls[i] = {static_cast<std::int16_t>(40 + i * 48), static_cast<std::int16_t>(60 + i * 50),
                    static_cast<std::int16_t>(i % 2 ? 3 : -2), static_cast<std::int16_t>(i % 3 ? 4 : -5),
                    static_cast<std::int16_t>(104 + i * 4)};
    std::int16_t shown = 0;
    for (std::int16_t frame = 0; frame < frames; frame++) {
        working_page = shown ? 0 : PageBytes;
        Fill_Screen(176);
        Draw_Ribbon(frame);
        for (Ball& ball : balls) {
            Draw_Ball(ball);
            Move_Ball(ball);
        }
        shown = static_cast<std::int16_t>(!shown);
        benchmark::DoNotOptimize(planes);
        benchmark::ClobberMemory();
    }
}

}  // namespace twin

void BM_ModezPages_PlainArrayTwin(benchmark::State& state)
{
    const int frames = static_cast<int>(ModezSeconds * pc::VgaFrameHz);
    for (auto _ : state)
        twin::Run(frames);
}
BENCHMARK(BM_ModezPages_PlainArrayTwin)->Iterations(1)->Unit(benchmark::kMillisecond);

const bench::RegisterRatio modez_twin("modez_pages headless / its plain-array twin",
                                      "BM_ModezPages_Headless/iterations:1/manual_time",
                                      "BM_ModezPages_PlainArrayTwin/iterations:1", ModezTwinGoal);

}  // namespace

// The two block paths of mode Z and the double buffer against a host copy or fill of the same
// bytes: showing a 200-row frame (64,000 bytes from the far heap to the chained window) and
// filling a mode Z page (32,000 offsets in each of four planes, 128,000 bytes).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "orbilo/libs.h"
#include "machine/machine.h"
#include "ratios.h"

namespace {

void BM_DisplayDoubleBuffer(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    SGM(0x13);
    Create_Double_Buffer(200);
    Fill_Double_Buffer(0x2A);
    for (auto _ : state) {
        Display_Double_Buffer(double_buffer, 0);
        benchmark::ClobberMemory();
    }
    Delete_Double_Buffer();
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DisplayDoubleBuffer);

void BM_HostCopy64000(benchmark::State& state)
{
    std::vector<std::uint8_t> from(64320, 0x2A);
    std::vector<std::uint8_t> to(65536);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 64000);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_HostCopy64000);

void BM_FillScreenZ(benchmark::State& state)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    Set_Mode_Z();
    std::int16_t color = 0;
    for (auto _ : state) {
        Fill_Screen_Z(color++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_FillScreenZ);

void BM_HostFill128000(benchmark::State& state)
{
    std::vector<std::uint8_t> planes(4 * 65536);
    int color = 0;
    for (auto _ : state) {
        // A page is 32,000 bytes at the same place in each of the four planes.
        for (int plane = 0; plane < 4; ++plane)
            std::memset(planes.data() + plane * 65536, color, 32000);
        ++color;
        benchmark::DoNotOptimize(planes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_HostFill128000);

bench::RegisterRatio display_ratio("Display_Double_Buffer vs memcpy", "BM_DisplayDoubleBuffer", "BM_HostCopy64000", 2.0);
bench::RegisterRatio fill_ratio("Fill_Screen_Z vs memset", "BM_FillScreenZ", "BM_HostFill128000", 2.0);

}  // namespace

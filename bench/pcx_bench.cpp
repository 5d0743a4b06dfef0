// Loading a 320 x 200 PCX picture from a file in the page cache: ours as a whole process
// (pcxload, which starts an emulated PC and loads the file into its memory) against netpbm's
// pcxtoppm decoding the same file to /dev/null; and the load alone, in process.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "child_run.h"
#include "orbilo/libs.h"
#include "machine/machine.h"
#include "ratios.h"
#include "scratch_dir.h"

namespace {


// A picture with short runs and long ones: bands of a smooth 256-colour pattern and rows of noise,
// written by ppmtopcx, as a picture from elsewhere would be.
class BenchPicture {
public:
    BenchPicture()
    {
        const std::string ppm = dir_.file("picture.ppm");
        path_ = dir_.file("picture.pcx");
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n320 200\n255\n";
        std::uint32_t noise = 12345;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                int c = ((x / 4) + (y / 2) * 3) & 255;
                if (y % 40 >= 30) {
                    noise = noise * 1103515245 + 12345;
                    c = static_cast<int>(noise >> 24);
                }
                const char rgb[3] = {static_cast<char>(c), static_cast<char>((c * 7) & 255),
                                     static_cast<char>(255 - c)};
                out.write(rgb, 3);
            }
        out.close();
        if (!bench::run_child({"ppmtopcx", "-8bit", ppm}, path_).ok())
            path_.clear();
    }
    const std::string& path() const { return path_; }

private:
    ScratchDir dir_{"orbilo-pcx-bench"};
    std::string path_;
};

const BenchPicture& picture_file()
{
    static const BenchPicture picture;
    return picture;
}

void process_loop(benchmark::State& state, const std::string& program)
{
    const std::string& path = picture_file().path();
    if (path.empty()) {
        state.SkipWithError("no test picture: ppmtopcx (Debian package netpbm) is missing");
        return;
    }
    if (const bench::ChildRun run = bench::run_child({program, path}); !run.ok()) {
        state.SkipWithError(("on the test picture: " + run.failure).c_str());
        return;
    }
    for (auto _ : state)
        if (const bench::ChildRun run = bench::run_child({program, path}); !run.ok())
            state.SkipWithError(run.failure.c_str());
}

void BM_PcxLoadProcess(benchmark::State& state) { process_loop(state, bench::build_program("pcxload").string()); }
void BM_PcxtoppmProcess(benchmark::State& state) { process_loop(state, "pcxtoppm"); }
BENCHMARK(BM_PcxLoadProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PcxtoppmProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

bench::RegisterRatio pcx_process_ratio("PCX load, pcxload vs pcxtoppm (process)", "BM_PcxLoadProcess/real_time",
                                       "BM_PcxtoppmProcess/real_time", 1.0);

void BM_PcxLoadInProcess(benchmark::State& state)
{
    const std::string& path = picture_file().path();
    if (path.empty()) {
        state.SkipWithError("no test picture: ppmtopcx (Debian package netpbm) is missing");
        return;
    }
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    pcx_picture picture{};
    PCX_Init(&picture);
    for (auto _ : state)
        benchmark::DoNotOptimize(PCX_Load(path.c_str(), &picture, 1));
    PCX_Delete(&picture);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_PcxLoadInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

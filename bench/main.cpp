// Runs the benchmarks, then each registered ratio between two of them again, its two sides in
// turn (A B A B ...), and prints the median of those rounds' ratios: both sides of a round see
// the same load of a shared host, so a busy moment does not decide a verdict.
//
//   orbilo_bench [--ratio_rounds=N] [Google Benchmark's options]   (N: 5 by default, 0: no rounds)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ratios.h"

namespace {

// With --benchmark_repetitions the median stands for a benchmark; without, its one run.
class TimeRecorder {
public:
    void record(const std::vector<benchmark::BenchmarkReporter::Run>& runs)
    {
        using Run = benchmark::BenchmarkReporter::Run;
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0)
                ns_per_iteration_[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ns_per_iteration_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            }
        }
    }
    std::optional<double> time(const std::string& name) const
    {
        const auto found = ns_per_iteration_.find(name);
        return found == ns_per_iteration_.end() ? std::nullopt : std::optional<double>(found->second);
    }

private:
    std::map<std::string, double> ns_per_iteration_;
    std::set<std::string> medians_;
};

class RecordingConsoleReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        times.record(runs);
        ConsoleReporter::ReportRuns(runs);
    }
    TimeRecorder times;
};

class SilentReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override { times.record(runs); }
    TimeRecorder times;
};

// A filter that matches the one benchmark of this full name.
std::string only(const std::string& name)
{
    std::string pattern = "^";
    for (const char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

std::optional<double> run_one(const std::string& name)
{
    SilentReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, only(name));
    return reporter.times.time(name);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Takes --ratio_rounds=N out of the arguments, before Google Benchmark sees them.
int take_rounds(int& argc, char** argv)
{
    int rounds = 5;
    constexpr char Flag[] = "--ratio_rounds=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], Flag, sizeof Flag - 1) == 0)
            rounds = std::max(0, std::atoi(argv[i] + sizeof Flag - 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return rounds;
}

}  // namespace

std::vector<bench::Ratio>& bench::ratios()
{
    static std::vector<Ratio> all;
    return all;
}

int main(int argc, char** argv)
{
    const int rounds = take_rounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const bench::Ratio& ratio : bench::ratios()) {
        const std::optional<double> ours = reporter.times.time(ratio.ours);
        const std::optional<double> baseline = reporter.times.time(ratio.baseline);
        if (!ours || !baseline)
            continue;  // filtered out, or failed (its error is in the table above)
        std::vector<double> values;
        for (int round = 0; round < rounds; ++round) {
            const std::optional<double> a = run_one(ratio.ours);
            const std::optional<double> b = run_one(ratio.baseline);
            if (a && b && *b > 0)
                values.push_back(*a / *b);
        }
        // With no rounds (or none that ran) the first run's ratio stands.
        const double value = values.empty() ? *ours / *baseline : median(values);
        std::printf("ratio %-52s %6.2fx  (goal: at most %.2fx; median of %zu rounds)%s\n", ratio.name.c_str(), value,
                    ratio.goal, std::max<std::size_t>(values.size(), 1), value <= ratio.goal ? "" : "  MISSED");
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}

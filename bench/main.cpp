// Runs the benchmarks, then prints each registered ratio between two of them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "ratios.h"

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the median stands for a benchmark; without, its one run.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && medians_.count(run.run_name.str()) == 0)
                ns_per_iteration_[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ns_per_iteration_[run.run_name.str()] = run.GetAdjustedRealTime();
                medians_.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& times() const { return ns_per_iteration_; }

private:
    std::map<std::string, double> ns_per_iteration_;
    std::set<std::string> medians_;
};

}  // namespace

std::vector<bench::Ratio>& bench::ratios()
{
    static std::vector<Ratio> all;
    return all;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const bench::Ratio& ratio : bench::ratios()) {
        const auto ours = reporter.times().find(ratio.ours);
        const auto baseline = reporter.times().find(ratio.baseline);
        if (ours == reporter.times().end() || baseline == reporter.times().end())
            continue;
        const double value = ours->second / baseline->second;
        std::printf("ratio %-40s %6.2fx  (goal: at most %.1fx)%s\n", ratio.name.c_str(), value, ratio.goal,
                    value <= ratio.goal ? "" : "  MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

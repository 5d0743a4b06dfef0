#pragma once
// Pairs of benchmarks whose time ratio main.cpp prints after the run: ours against a baseline.

#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string name;
    std::string ours;      // benchmark name as Google Benchmark reports it
    std::string baseline;
    double goal;           // the ratio we aim to stay at or below
};

std::vector<Ratio>& ratios();

struct RegisterRatio {
    RegisterRatio(std::string name, std::string ours, std::string baseline, double goal)
    {
        ratios().push_back({std::move(name), std::move(ours), std::move(baseline), goal});
    }
};

}  // namespace bench

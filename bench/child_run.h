#pragma once
// Programs the benchmarks run as a user would, each as its own process: the build's own commands
// (orbilo, the examples) and outside tools on the PATH. A run gives the host time from start to
// exit, the child's own peak resident set (wait4's ru_maxrss) and how it ended.

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A program of this build: orbilo_bench lives in BUILD/bench, the commands in BUILD.
std::filesystem::path build_program(const char* name);

struct ChildRun {
    double seconds = 0;     // host time from the start to the exit
    long peak_rss_kib = 0;  // ru_maxrss, in KiB on Linux
    int exit_status = -1;   // -1 when it did not start or did not exit by itself
    std::string failure;    // empty when it exited 0; else what went wrong, naming the program

    bool ok() const { return failure.empty(); }
};

// Runs args[0] (looked up on the PATH when it holds no slash) with the other args, no shell in
// between: its standard output to stdout_path (created or emptied), its messages nowhere, and its
// standard input from stdin_path when one is given.
ChildRun run_child(std::vector<std::string> args, const std::string& stdout_path = "/dev/null",
                   const std::string& stdin_path = "");

}  // namespace bench

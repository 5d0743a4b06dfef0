#include "start/start_program.h"

#include <cstdio>
#include <exception>

#include "start/front_end.h"
#include "files/host_error.h"

namespace host {

int start_program(int argc, char** argv, const ProgramInfo& program, const ProgramEntry& main)
{
    SplitArguments split;
    RunOptions options;
    try {
        split = split_arguments(argc, argv, program);
        options = parse_options(static_cast<int>(split.front_end.size()), split.front_end.data());
        if (!options.help && !options.version)
            check_argument_count(split, program);
        check_front_end_options(options);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.name.c_str(), error.what(), program.name.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage_text(program, front_end_keys()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program.name.c_str(), program.version.empty() ? ORBILO_VERSION : program.version.c_str());
        return 0;
    }
    options.expected_duration_ns = program.expected_duration_ns;
    const ProgramMain run_main = [&main, &split] {
        return main(static_cast<int>(split.program.size()), split.program.data());
    };
    try {
        return play_in_chosen_front_end(options, program, run_main);
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.what());
        return 1;
    }
}

}  // namespace host

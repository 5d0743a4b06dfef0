#include "orbilo/pc_run.h"

#include <cmath>
#include <cstdlib>

#include "start/start_program.h"

namespace {

host::ProgramInfo program_info(const pc_program& program)
{
    host::ProgramInfo info;
    info.name = program.name != nullptr ? program.name : "program";
    info.summary = program.summary != nullptr ? program.summary : "Runs " + info.name + " on an emulated PC.";
    if (program.version != nullptr)
        info.version = program.version;
    if (program.expected_seconds > 0)
        info.expected_duration_ns = static_cast<pc::Nanoseconds>(std::llround(program.expected_seconds * 1e9));
    if (program.arguments != nullptr)
        info.arguments = program.arguments;
    info.least_arguments = program.least_arguments;
    info.most_arguments = program.most_arguments;
    for (const pc_option* option = program.options; option != nullptr && option->name != nullptr; ++option)
        info.options.push_back({option->name, option->argument != nullptr ? option->argument : "",
                                option->help != nullptr ? option->help : ""});
    info.front_end = program.front_end;
    info.keep_last_screen = program.keep_last_screen;
    info.reads_argument_files = program.reads_argument_files;
    return info;
}

// The WebAssembly runtime drops main's return value once the module has waited asynchronously
// (the page yields in every wait; a PNG is compressed by the host), and the module never exits:
// there the status goes to exit(), which ends the module as main's return would.
int finished(int status)
{
#ifdef __EMSCRIPTEN__
    std::exit(status);
#else
    return status;
#endif
}

}  // namespace

int pc_run(int argc, char** argv, const pc_program& program, int (*main)(int argc, char** argv))
{
    return finished(host::start_program(argc, argv, program_info(program), main));
}

int pc_run(int argc, char** argv, const pc_program& program, void (*main)(void))
{
    return finished(host::start_program(argc, argv, program_info(program), [main](int, char**) {
        main();
        return 0;
    }));
}

int pc_run(int argc, char** argv, const char* program_name, void (*program)(void))
{
    return pc_run(argc, argv, pc_program{.name = program_name}, program);
}

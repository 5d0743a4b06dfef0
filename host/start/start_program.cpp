#include "start/start_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "files/host_error.h"
#include "start/front_end.h"

namespace host {

namespace {

// --help and --version succeed only when their text reached standard output whole: onto a
// full disk or a closed descriptor they fail, as any command's output would.
int write_answer(const std::string& text, const char* what, const ProgramInfo& program)
{
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const int error = errno;
    if (std::fflush(stdout) == 0 && written)
        return 0;
    std::fprintf(stderr, "%s: cannot write %s to standard output: %s\n", program.name.c_str(), what,
                 std::strerror(errno != 0   ? errno
                               : error != 0 ? error
                                            : EIO));
    return 1;
}

}  // namespace

int start_program(int argc, char** argv, const ProgramInfo& program, const ProgramEntry& main)
{
    SplitArguments split;
    RunOptions options;
    try {
        split = split_arguments(argc, argv, program);
        options = parse_options(static_cast<int>(split.front_end.size()), split.front_end.data());
        if (!options.help && !options.version) {
            check_argument_count(split, program);
            check_outputs_spare_inputs(options, split, program);
        }
        check_front_end_options(options);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.name.c_str(), one_line(error.what()).c_str(),
                     program.name.c_str());
        return 2;
    }
    if (options.help || options.version) {
        const std::string text =
            options.help ? usage_text(program, front_end_keys())
                         : program.name + " " + (program.version.empty() ? ORBILO_VERSION : program.version) + "\n";
        return write_answer(text, options.help ? "the help" : "the version", program);
    }
    options.expected_duration_ns = program.expected_duration_ns;
    const ProgramMain run_main = [&main, &split] {
        return main(static_cast<int>(split.program.size()), split.program.data());
    };
    try {
        return play_in_chosen_front_end(options, program, run_main);
    } catch (const RestartRequest& restart) {
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), restart_program(split, restart).c_str());
        return 1;
    } catch (const HostError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), one_line(error.what()).c_str());
        return 1;
    }
}

}  // namespace host

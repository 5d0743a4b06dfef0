/*
 * Starts a child with posix_spawnp, its standard streams redirected by file actions, and blocks in
 * wait4 until it ends. Trouble with starting, waiting or the exit itself comes back as text in the
 * returned ChildRun, so callers check ok() before they use the measurements.
 */
#include "child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace bench {

std::filesystem::path build_program(const char* name)
{
    // The first parent_path drops the executable's name, the second its directory:
    // BUILD/bench/orbilo_bench with "pcxload" gives BUILD/pcxload, whatever the working directory.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

ChildRun run_child(std::vector<std::string> args, const std::string& stdout_path, const std::string& stdin_path)
{
    ChildRun run;
    if (args.empty()) {
        run.failure = "no program to run";
        return run;
    }
    // These pointers lead into the strings of args, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string& program = args.front();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!stdin_path.empty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_path.c_str(), O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so strerror takes that and not errno.
    if (spawned != 0) {
        run.failure = "cannot start " + program + " or open its output " + stdout_path + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    // A signal handler can interrupt the wait; without the retry the child would stay unreaped and
    // unmeasured.
    do
        waited = wait4(pid, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waited != pid) {
        run.failure = "cannot wait for " + program + ": " + std::strerror(errno);
        return run;
    }
    run.peak_rss_kib = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        run.exit_status = WEXITSTATUS(status);
        if (run.exit_status != 0)
            run.failure = program + " ended with exit status " + std::to_string(run.exit_status);
    } else {
        // Here exit_status keeps its initial -1.
        run.failure = program + " was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return run;
}

}  // namespace bench

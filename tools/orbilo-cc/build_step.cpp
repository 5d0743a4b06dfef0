#include "build_step.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbilo_cc {
namespace {

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string executable_folder(const std::string& argv0)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        return folder_of(path);
    }
    return folder_of(argv0);
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> list;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        list.push_back(word);
    return list;
}

// ${prefix} in the installed file stands for the installation's folder, wherever it was put.
std::string with_prefix(std::string text, const std::string& prefix)
{
    const std::string key = "${prefix}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + prefix.size()))
        text.replace(at, key.size(), prefix);
    return text;
}

}  // namespace

Toolchain find_toolchain(const std::string& argv0, std::string& error)
{
    Toolchain toolchain;
    const std::string here = executable_folder(argv0);
    const std::string prefix = folder_of(here);
    const std::string candidates[] = {here + "/orbilo-cc.flags", prefix + "/share/orbilo/orbilo-cc.flags"};
    for (const std::string& candidate : candidates) {
        std::ifstream in(candidate);
        if (!in)
            continue;
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t equals = line.find('=');
            if (line.empty() || line[0] == '#' || equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals);
            const std::string value = with_prefix(line.substr(equals + 1), prefix);
            if (key == "parse_headers")
                toolchain.parse_headers = value;
            else if (key == "cxx")
                toolchain.cxx = value;
            else if (key == "cflags")
                toolchain.cflags = words(value);
            else if (key == "libs")
                toolchain.libs = words(value);
            else if (key == "web_site")
                toolchain.web_site = value;
        }
        if (toolchain.parse_headers.empty() || toolchain.cxx.empty())
            break;
        return toolchain;
    }
    error = "orbilo-cc: no orbilo-cc.flags beside " + here + " nor in " + prefix +
            "/share/orbilo (is this orbilo-cc installed with the library?)";
    return Toolchain{};
}

bool build_native(const Toolchain& toolchain, const BuildRequest& request)
{
    // -fwrapv: signed arithmetic wraps, as the 8086's did and the DOS compilers let it.
    std::vector<std::string> command = {toolchain.cxx, "-std=c++20", "-O2", "-w", "-fwrapv"};
    command.insert(command.end(), toolchain.cflags.begin(), toolchain.cflags.end());
    command.insert(command.end(), request.cxx_sources.begin(), request.cxx_sources.end());
    command.push_back("-o");
    command.push_back(request.output);
    command.insert(command.end(), toolchain.libs.begin(), toolchain.libs.end());
    return run_command(std::move(command), request.verbose, "the C++ compiler");
}

bool run_command(std::vector<std::string> command, bool verbose, const std::string& what)
{
    if (verbose) {
        for (const std::string& word : command)
            std::cerr << word << ' ';
        std::cerr << '\n';
    }
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // The command is run directly, never through a shell: no file name is read as shell syntax.
    if (const int failed = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ); failed != 0) {
        std::cerr << "orbilo-cc: cannot run " << command[0] << ": " << std::strerror(failed) << '\n';
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "orbilo-cc: lost " << what << ": " << std::strerror(errno) << '\n';
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "orbilo-cc: " << what << " failed on the translation of the program\n";
        return false;
    }
    return true;
}

}  // namespace orbilo_cc

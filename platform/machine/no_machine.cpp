// The one line a program gets when its library calls reach for a PC that is not there. Without
// it a far access before pc_run dereferences the null binding and the process dies with a bare
// segmentation fault.

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "orbilo/memory_bus.h"

namespace {

// The program's function whose code holds address, demangled, or empty when the program's
// symbols do not say (a static function, a program linked without exported symbols, or code of
// a shared library such as the C library's start-up). The symbol's size is
// checked, so a split-off part of a function is never named after a neighbour.
std::string function_at(void* address, const void* program_base)
{
    char* at = static_cast<char*>(address) - 1;  // a return address lies just past its call
    Dl_info info{};
    void* entry = nullptr;
    if (dladdr1(at, &info, &entry, RTLD_DL_SYMENT) == 0 || info.dli_fbase != program_base ||
        info.dli_sname == nullptr || entry == nullptr)
        return {};
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    const char* start = static_cast<const char*>(info.dli_saddr);
    if (at < start || at >= start + symbol->st_size)
        return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free(demangled);
    return name.substr(0, name.find('('));
}

// The emulated PC's own code, between the ported routine and this report.
// (A template's demangled name starts with its return type.)
bool in_platform(const std::string& function)
{
    return function.empty() || function.starts_with("pc::") || function.find(" pc::") != std::string::npos;
}

// The innermost function of the program outside the emulated PC, and the next one out. A
// routine that ends in a call (Line_H in its block fill) may have left no frame, so the second is
// where the call was reached from, not always its direct caller.
std::pair<std::string, std::string> calling_functions()
{
    Dl_info self{};
    const void* program_base = dladdr(reinterpret_cast<void*>(&calling_functions), &self) != 0 ? self.dli_fbase : nullptr;
    void* frames[32];
    const int count = backtrace(frames, 32);
    std::pair<std::string, std::string> found;
    for (int i = 1; i < count && found.second.empty(); ++i) {
        const std::string function = function_at(frames[i], program_base);
        if (in_platform(function))
            continue;
        (found.first.empty() ? found.first : found.second) = function;
    }
    return found;
}

[[noreturn]] void report(const std::string& routine)
{
    std::fprintf(stderr, "%s: %s was called with no emulated PC running: library routines run inside pc_run\n",
                 program_invocation_short_name, routine.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

[[noreturn]] void pc::no_machine_running()
{
    auto [routine, caller] = calling_functions();
    if (routine.empty())
        routine = "a library routine";
    else if (!caller.empty())
        routine += " (reached from " + caller + ")";
    report(routine);
}

[[noreturn]] void pc::no_machine_running(const char* routine)
{
    // An inline routine has no frame of its own: the innermost function found is its caller.
    const std::string caller = calling_functions().first;
    report(caller.empty() ? std::string(routine) : std::string(routine) + " (reached from " + caller + ")");
}

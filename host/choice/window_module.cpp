#include "choice/window_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/host_error.h"
#include "vga/vga_report.h"

namespace host {

namespace {

// What the module calls back into that nothing else in a program reaches: named here, so that
// every program holds it. tests/cli/window_module.sh finds any the module lacks.
[[gnu::used]] const void* const window_module_needs[] = {
    reinterpret_cast<const void*>(&pc::vga_report),
    reinterpret_cast<const void*>(&pc::vga_report_lines),
};

namespace fs = std::filesystem;

// Where the module may lie, in this order: beside the program (the build tree's own programs),
// in the build tree for any other program inside it (its tests' programs), in lib/orbilo of the
// prefix the program runs from (an installed program, wherever the prefix was moved), and where
// this build installs it (a program built on the installed library).
std::vector<fs::path> module_places()
{
    std::vector<fs::path> places;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(program.parent_path() / ORBILO_WINDOW_MODULE);
        const fs::path tree(ORBILO_BUILD_DIR);
        const auto [tree_end, unused] = std::mismatch(tree.begin(), tree.end(), program.begin(), program.end());
        if (tree_end == tree.end())
            places.push_back(tree / ORBILO_WINDOW_MODULE);
        places.push_back(program.parent_path().parent_path() / ORBILO_LIBDIR / "orbilo" / ORBILO_WINDOW_MODULE);
    }
    places.push_back(fs::path(ORBILO_INSTALLED_LIBDIR) / "orbilo" / ORBILO_WINDOW_MODULE);
    return places;
}

WindowModulePlay load_window_module()
{
    std::string looked;
    for (const fs::path& place : module_places()) {
        std::error_code error;
        if (!fs::is_regular_file(place, error)) {
            looked += (looked.empty() ? "" : ", ") + place.string();
            continue;
        }
        // Kept loaded for the rest of the process: its threads and the libraries' own run on.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            throw HostError(one_line("cannot open a window: " + std::string(::dlerror())) +
                            "; run with --headless to play on virtual time without one");
        if (void* entry = ::dlsym(module, WindowModuleEntry))
            return reinterpret_cast<WindowModulePlay>(entry);
        throw HostError("cannot open a window: " + one_line(place.string()) + " has no " + WindowModuleEntry +
                        "; run with --headless to play on virtual time without one");
    }
    throw HostError("cannot open a window: its module " + std::string(ORBILO_WINDOW_MODULE) +
                    " is not installed (looked in " + one_line(looked) +
                    "); run with --headless to play on virtual time without one");
}

}  // namespace

int play_in_window_module(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    static const WindowModulePlay play = load_window_module();
    return play(options, program, main);
}

}  // namespace host

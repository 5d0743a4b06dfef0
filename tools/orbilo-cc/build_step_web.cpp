// The build step of orbilo-cc --web: the translated C++ on a page of its own, the same page as
// the demo's with the program's name and the same controls, in a folder any static file server
// can serve. The page's own script (host/web/web_site.sh) builds it in the project's web build,
// so the program gets exactly the web build's flags, libraries and page files.

#include "build_step.h"

#include <iostream>

namespace orbilo_cc {

bool build_web(const Toolchain& toolchain, const BuildRequest& request, const std::string& name)
{
    if (toolchain.web_site.empty()) {
        std::cerr << "orbilo-cc: --web: this orbilo-cc knows no web build (orbilo-cc.flags has no web_site=); "
                     "build it from the project's build tree\n";
        return false;
    }
    std::vector<std::string> command = {toolchain.web_site, name, request.output};
    command.insert(command.end(), request.cxx_sources.begin(), request.cxx_sources.end());
    // The translated C++ reaches the PC through its runtime header alone: the platform is all it
    // links (the old header names would come between the C++ library's own headers).
    command.insert(command.end(), {"--title", name, "--library", "orbilo_platform"});
    return run_command(command, request.verbose, "the web build of the program");
}

}  // namespace orbilo_cc

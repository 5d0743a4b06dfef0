#pragma once
// The build step of orbilo-cc: the translated C++ compiled and linked against the library and the
// front ends, with the flags of the installation (or of the build tree) that orbilo-cc belongs to.
// A front end other than the native one (a web build, say) is another function of this shape.

#include <string>
#include <vector>

namespace orbilo_cc {

// What orbilo-cc.flags says: where the parser's DOS headers are and how to compile and link.
struct Toolchain {
    std::string parse_headers;
    std::string cxx;
    std::vector<std::string> cflags;
    std::vector<std::string> libs;
    std::string web_site;  // the page's script that builds a program's own site (build tree only)
};

// Found beside the executable (a build tree) or in ../share/orbilo (an installation); empty
// parse_headers and an error message when neither is there.
Toolchain find_toolchain(const std::string& argv0, std::string& error);

struct BuildRequest {
    std::vector<std::string> cxx_sources;  // the translated sources
    std::string output;                     // the program to write
    bool verbose = false;
};

// Runs the compiler; false (having said why on standard error) when it fails.
bool build_native(const Toolchain& toolchain, const BuildRequest& request);

// --web: the program on a page of its own, request.output being the site's folder, with name as
// its title (build_step_web.cpp); false, having said why, when it fails.
bool build_web(const Toolchain& toolchain, const BuildRequest& request, const std::string& name);

// Runs command[0] with the rest as its arguments, directly, never through a shell; false (having
// said why, naming what) when it cannot run or fails.
bool run_command(std::vector<std::string> command, bool verbose, const std::string& what);

}  // namespace orbilo_cc

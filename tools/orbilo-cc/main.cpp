// orbilo-cc: builds a DOS C program as it stands into a program of the emulated PC.
//
//     orbilo-cc plasma.c -o plasma
//
// Two steps: each source is translated (translate.h) into C++ on the runtime of such programs,
// then the C++ is built with the library and the front ends (build_step.h). --translate-only
// stops after the first step and writes the C++, which is what the CMake function
// orbilo_add_dos_program builds.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "build_step.h"
#include "start_up.h"
#include "translate.h"

namespace {

const char* const usage =
    "Usage: orbilo-cc [OPTION...] SOURCE.c... [-o PROGRAM]\n"
    "Builds a DOS C program as it stands into a program of the emulated PC, which takes the front\n"
    "end's options (--headless, --keys, --snapshot, --record, ...; PROGRAM --help lists them).\n"
    "\n"
    "  -o FILE            the program to write (default: the first source's name without .c);\n"
    "                     with --translate-only, the C++ source to write\n"
    "  -I DIR             a folder of the program's own headers\n"
    "  -D NAME[=VALUE]    a macro, as the DOS compiler's -D\n"
    "  --name NAME        the program's name in its messages and --help (default: PROGRAM's)\n"
    "  --translate-only   write the C++ of one source and stop\n"
    "  --web              build the program for a web page: -o names the site's folder (default:\n"
    "                     NAME-web), which gets the page with the program's name and controls and\n"
    "                     the program as WebAssembly, for any static file server\n"
    "  --keep             keep the C++ of each source beside the program (PROGRAM.NAME.cpp)\n"
    "  -v                 show the compiler's command\n"
    "  --help             this text\n";

struct Options {
    std::vector<std::string> sources;
    std::string output;
    std::string name;
    std::vector<std::string> include_dirs;
    std::vector<std::string> defines;
    bool translate_only = false;
    bool web = false;
    bool keep = false;
    bool verbose = false;
};

std::string base_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// 0 on success, 2 (having said why) on a usage error, -1 when --help was asked for.
int parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "orbilo-cc: " << word << " needs " << what << "\n";
                return nullptr;
            }
            return argv[++i];
        };
        if (word == "--help")
            return -1;
        if (word == "-o" || word == "--name" || word == "-I" || word == "-D") {
            const char* v = value(word == "-o" ? "a file name" : word == "--name" ? "a name" : word == "-I" ? "a folder" : "a macro");
            if (v == nullptr)
                return 2;
            if (word == "-o")
                options.output = v;
            else if (word == "--name")
                options.name = v;
            else if (word == "-I")
                options.include_dirs.push_back(v);
            else
                options.defines.push_back(v);
        } else if (word.rfind("-I", 0) == 0 && word.size() > 2) {
            options.include_dirs.push_back(word.substr(2));
        } else if (word.rfind("-D", 0) == 0 && word.size() > 2) {
            options.defines.push_back(word.substr(2));
        } else if (word == "--translate-only") {
            options.translate_only = true;
        } else if (word == "--web") {
            options.web = true;
        } else if (word == "--keep") {
            options.keep = true;
        } else if (word == "-v") {
            options.verbose = true;
        } else if (!word.empty() && word[0] == '-') {
            std::cerr << "orbilo-cc: unknown option " << word << " (--help lists them)\n";
            return 2;
        } else {
            options.sources.push_back(word);
        }
    }
    if (options.sources.empty()) {
        std::cerr << "orbilo-cc: no source given (--help says how)\n";
        return 2;
    }
    if (options.translate_only && options.sources.size() != 1) {
        std::cerr << "orbilo-cc: --translate-only takes one source\n";
        return 2;
    }
    if (options.web && options.translate_only) {
        std::cerr << "orbilo-cc: --web builds a site; --translate-only writes C++ alone\n";
        return 2;
    }
    if (options.output.empty())
        options.output = options.translate_only ? base_name(options.sources[0]) + ".cpp"
                         : options.web         ? base_name(options.sources[0]) + "-web"
                                               : base_name(options.sources[0]);
    // A site's folder is no program name: the page is named after the source.
    if (options.name.empty())
        options.name = base_name(options.translate_only || options.web ? options.sources[0] : options.output);
    return 0;
}

// Written under a temporary name and renamed into place, so a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".orbilo-cc-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::cerr << "orbilo-cc: cannot write " << path << "\n";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "orbilo-cc: cannot write " << path << ": " << std::strerror(errno) << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const int parsed = parse(argc, argv, options);
    if (parsed < 0) {
        std::cout << usage;
        return 0;
    }
    if (parsed != 0)
        return parsed;

    std::string error;
    const orbilo_cc::Toolchain toolchain = orbilo_cc::find_toolchain(argv[0], error);
    if (toolchain.parse_headers.empty()) {
        std::cerr << error << "\n";
        return 1;
    }

    // The translate step.
    orbilo_cc::TranslateOptions translate_options;
    translate_options.parse_headers = toolchain.parse_headers;
    translate_options.include_dirs = options.include_dirs;
    translate_options.defines = options.defines;
    translate_options.program_name = options.name;
    std::vector<std::string> cxx_texts;
    int mains = 0;
    bool failed = false;
    for (const std::string& source : options.sources) {
        const orbilo_cc::Translation translation = orbilo_cc::translate_file(source, translate_options);
        for (const std::string& message : translation.errors)
            std::cerr << message << "\n";
        if (!translation.ok) {
            failed = true;
            continue;
        }
        mains += translation.main.present ? 1 : 0;
        cxx_texts.push_back(orbilo_cc::translated_source(source, translation, options.name));
    }
    if (failed)
        return 1;
    if (options.translate_only)
        return write_file(options.output, cxx_texts[0]) ? 0 : 1;
    if (mains != 1) {
        std::cerr << "orbilo-cc: " << (mains == 0 ? "no source has a main" : "more than one source has a main") << "\n";
        return 1;
    }

    // The build step, from the C++ written beside the program (kept with --keep).
    orbilo_cc::BuildRequest request;
    request.output = options.output;
    request.verbose = options.verbose;
    // For a site, the C++ goes beside the folder, not into what the server serves.
    std::string stem = options.output;
    while (options.web && stem.size() > 1 && stem.back() == '/')
        stem.pop_back();
    for (std::size_t i = 0; i < cxx_texts.size(); ++i) {
        const std::string path = stem + "." + base_name(options.sources[i]) + ".cpp";
        if (!write_file(path, cxx_texts[i]))
            return 1;
        request.cxx_sources.push_back(path);
    }
    const bool built = options.web ? orbilo_cc::build_web(toolchain, request, options.name)
                                   : orbilo_cc::build_native(toolchain, request);
    if (!options.keep)
        for (const std::string& path : request.cxx_sources)
            std::remove(path.c_str());
    return built ? 0 : 1;
}

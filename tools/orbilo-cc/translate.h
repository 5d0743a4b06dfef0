#pragma once
// The translate step of orbilo-cc: one DOS C source, parsed by clang as the DOS compilers read it
// (16-bit int, far and huge pointers tagged in the types), rewritten by the AST's source ranges
// into C++ on the emulated PC's runtime for such programs (<orbilo/dos_c.h>). The C++ keeps the
// source's lines (#line) so that a message of the C++ compiler names the C source.

#include <map>
#include <string>
#include <vector>

namespace orbilo_cc {

struct TranslateOptions {
    std::string parse_headers;             // the folder of the DOS headers as the parser reads them
    std::vector<std::string> include_dirs;  // -I folders of the program's own
    std::vector<std::string> macros;        // "-DNAME[=VALUE]" and "-UNAME", in the command line's order
    std::string program_name;               // the command's name, for pc_run
    std::string model = "small";            // tiny, small, medium, compact, large or huge
    // The objects of external linkage that some source of the program keeps in its data segment
    // (it makes their address far), with their C++ type where a definition gives it: every
    // source declares them so, as the one data segment of a DOS program had them.
    std::map<std::string, std::string> program_kept;
};

// How the program's main was declared, which the start-up call adapts to.
struct MainForm {
    bool present = false;
    bool returns_value = false;  // int main / main(): its value is the exit status
    int parameters = 0;          // 0, 2 (argc, argv) or 3 (with envp)
    bool far_strings = false;    // argv's strings are far (the compact, large and huge models)
};

struct Translation {
    bool ok = false;
    std::string cxx;                  // the C++ source
    std::vector<std::string> errors;  // "file:line:column: error: ..." each
    MainForm main;
    std::vector<std::string> headers;   // the program's own headers the source included
    std::map<std::string, std::string> kept_globals;  // its objects of external linkage kept in the data
                                                      // segment, and their type ("" where incomplete)
    // Within translate_file: the source with its declarations that shared a far spelled one a
    // declarator, which it reads again.
    std::string respelled;
};

Translation translate_file(const std::string& path, const TranslateOptions& options);

}  // namespace orbilo_cc

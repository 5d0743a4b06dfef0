#pragma once
// The translate step of orbilo-cc: one DOS C source, parsed by clang as the DOS compilers read it
// (16-bit int, far and huge pointers tagged in the types), rewritten by the AST's source ranges
// into C++ on the emulated PC's runtime for such programs (<orbilo/dos_c.h>). The C++ keeps the
// source's lines (#line) so that a message of the C++ compiler names the C source.

#include <string>
#include <vector>

namespace orbilo_cc {

struct TranslateOptions {
    std::string parse_headers;             // the folder of the DOS headers as the parser reads them
    std::vector<std::string> include_dirs;  // -I folders of the program's own
    std::vector<std::string> defines;       // -D NAME[=VALUE]
    std::string program_name;               // the command's name, for pc_run
};

// How the program's main was declared, which the start-up call adapts to.
struct MainForm {
    bool present = false;
    bool returns_value = false;  // int main / main(): its value is the exit status
    int parameters = 0;          // 0, 2 (argc, argv) or 3 (with envp)
};

struct Translation {
    bool ok = false;
    std::string cxx;                  // the C++ source
    std::vector<std::string> errors;  // "file:line:column: error: ..." each
    MainForm main;
    // Within translate_file: the source with its declarations that shared a far spelled one a
    // declarator, which it reads again.
    std::string respelled;
};

Translation translate_file(const std::string& path, const TranslateOptions& options);

}  // namespace orbilo_cc

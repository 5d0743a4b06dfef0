#pragma once
// The translate step of orbilo-cc: one DOS C source, parsed by clang as the DOS compilers read it
// (16-bit int, far and huge pointers tagged in the types), rewritten by the AST's source ranges
// into C++ on the emulated PC's runtime for such programs (<orbilo/dos_c.h>). The C++ keeps the
// source's lines (#line) so that a message of the C++ compiler names the C source.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbilo_cc {

// A function of the program as the source that defines it has it in C++.
struct ProgramFunction {
    std::string declaration;  // "int16_t add(int16_t a, int16_t b)"
    std::string parameters;   // "(int16_t a, int16_t b)"
    // Its prototype in C ("int add(int, int)"), where its types are C's own (integers and
    // pointers to them, far or near), for a source that calls it undeclared to read first.
    std::string c_prototype;
    std::string c_result;  // its result type in C ("int")
    bool operator==(const ProgramFunction&) const = default;
};

// What the program's sources tell each other, as the DOS linker made one program of them.
struct ProgramFacts {
    // The objects of external linkage that some source of the program keeps in its data segment
    // (it makes their address far), with their C++ type where a definition gives it: every
    // source declares them so, as the one data segment of a DOS program had them.
    std::map<std::string, std::string> kept;
    // Objects defined in several sources (`int score;` in a header that two sources include, C's
    // tentative definitions, which the DOS linkers merged into one object): the source whose
    // definition stays, the one with an initialiser if any; in every other the definition is a
    // declaration.
    std::map<std::string, std::string> defined_in;
    // Functions that a source calls without a declaration or declares without parameters
    // (`int add();`), as the source that defines them has them: in C++ () means none.
    std::map<std::string, ProgramFunction> functions;
    bool operator==(const ProgramFacts&) const = default;
};

struct TranslateOptions {
    std::string parse_headers;             // the folder of the DOS headers as the parser reads them
    std::vector<std::string> include_dirs;  // -I folders of the program's own
    std::vector<std::string> macros;        // "-DNAME[=VALUE]" and "-UNAME", in the command line's order
    std::string program_name;               // the command's name, for pc_run
    std::string model = "small";            // tiny, small, medium, compact, large or huge
    ProgramFacts program;                   // from the other sources' translations, if any
    // Functions of other sources that this source calls without declaring them, or declares
    // without parameters, with their C prototypes: read before the source, so that each call
    // converts its arguments as the function takes them (a string literal to a far char * in the
    // large model, say).
    std::map<std::string, std::string> declared_first;
};

// How the program's main was declared, which the start-up call adapts to.
struct MainForm {
    bool present = false;
    bool returns_value = false;  // int main / main(): its value is the exit status
    int parameters = 0;          // 0, 2 (argc, argv) or 3 (with envp)
    bool far_strings = false;    // argv's strings are far (the compact, large and huge models)
};

struct Translation {
    std::string source;  // the source's file, as the command line named it
    bool ok = false;
    std::string cxx;                  // the C++ source
    std::vector<std::string> errors;  // "file:line:column: error: ..." each
    MainForm main;
    std::vector<std::string> headers;   // the program's own headers the source included
    std::map<std::string, std::string> kept_globals;  // its objects of external linkage kept in the data
                                                      // segment, and their type ("" where incomplete)
    std::map<std::string, bool> defined_globals;  // its objects of external linkage it defines: with an
                                                  // initialiser (true) or without (false)
    std::map<std::string, ProgramFunction> defined_functions;  // its functions of external linkage
    std::set<std::string> wanted_functions;  // those it calls or declares without parameters, defined elsewhere
    std::set<std::string> undeclared_calls;  // of those, the ones it calls without any declaration
    std::map<std::string, std::string> declared_without_parameters;  // the others, with their result type in C
    // Within translate_file: the source with its declarations that shared a far spelled one a
    // declarator, which it reads again.
    std::string respelled;
};

Translation translate_file(const std::string& path, const TranslateOptions& options);

}  // namespace orbilo_cc

#include "start_up.h"

#include "own_headers.h"

namespace orbilo_cc {
namespace {

std::string start_up(const MainForm& main, const std::string& program_name)
{
    std::string call = "dos_program::dos_main(";
    if (main.parameters >= 2)
        call += main.far_strings ? "static_cast<int16_t>(argc), dos_library::far_strings(argc, argv)"
                                 : "static_cast<int16_t>(argc), argv";
    if (main.parameters == 3)
        call += main.far_strings ? ", dos_library::far_strings(-1, dos_library::environment())"
                                 : ", dos_library::environment()";
    call += ")";
    std::string text = "\n// Start-up: the program on the emulated PC, with the front end's options.\n";
    text += "namespace {\n";
    text += "int orbilo_start(int argc, char** argv)\n{\n";
    text += "    (void)argc;\n    (void)argv;\n    dos_library::data_segment::load();\n";
    if (main.returns_value)
        text += "    return " + call + " & 0xFF;\n";
    else
        text += "    " + call + ";\n    return 0;\n";
    text += "}\n";
    text += "const pc_program orbilo_program = {.name = " + quoted_file_name(program_name) +
            ", .arguments = \"[ARGUMENT...]\"};\n";
    text += "}  // namespace\n";
    text += "int main(int argc, char** argv) { return pc_run(argc, argv, orbilo_program, orbilo_start); }\n";
    return text;
}

}  // namespace

std::string translated_source(const std::string& c_path, const Translation& translation, const std::string& program_name,
                              const std::vector<std::string>& macros)
{
    std::string text = "// Translated by orbilo-cc from " + c_path + "; edit the C source, not this.\n";
    text += "#include <orbilo/dos_c.h>\n#include <orbilo/pc_run.h>\n";
    // "-DNAME=VALUE", "-DNAME" (which is 1, as the C compilers have it) and "-UNAME".
    for (const std::string& macro : macros) {
        const std::string name = macro.substr(2, macro.find('=') == std::string::npos ? std::string::npos : macro.find('=') - 2);
        if (macro.compare(0, 2, "-U") == 0)
            text += "#undef " + name + "\n";
        else
            text += "#define " + name + " " + (macro.find('=') == std::string::npos ? "1" : macro.substr(macro.find('=') + 1)) + "\n";
    }
    text += "namespace dos_program {\nusing namespace dos_library;\n";
    text += "#line 1 " + quoted_file_name(c_path) + "\n";
    text += translation.cxx;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "}  // namespace dos_program\n";
    if (translation.main.present)
        text += start_up(translation.main, program_name);
    return text;
}

}  // namespace orbilo_cc

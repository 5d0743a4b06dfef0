#include "start_up.h"

namespace orbilo_cc {
namespace {

// Backslashes and quotes of a file name, for a #line directive.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            continue;
        out += c;
    }
    return out + "\"";
}

std::string start_up(const MainForm& main, const std::string& program_name)
{
    std::string call = "dos_program::dos_main(";
    if (main.parameters >= 2)
        call += "static_cast<int16_t>(argc), argv";
    if (main.parameters == 3)
        call += ", dos_library::environment()";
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
    text += "const pc_program orbilo_program = {.name = " + quoted(program_name) +
            ", .arguments = \"[ARGUMENT...]\"};\n";
    text += "}  // namespace\n";
    text += "int main(int argc, char** argv) { return pc_run(argc, argv, orbilo_program, orbilo_start); }\n";
    return text;
}

}  // namespace

std::string translated_source(const std::string& c_path, const Translation& translation, const std::string& program_name)
{
    std::string text = "// Translated by orbilo-cc from " + c_path + "; edit the C source, not this.\n";
    text += "#include <orbilo/dos_c.h>\n#include <orbilo/pc_run.h>\n";
    text += "namespace dos_program {\nusing namespace dos_library;\n";
    text += "#line 1 " + quoted(c_path) + "\n";
    text += translation.cxx;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "}  // namespace dos_program\n";
    if (translation.main.present)
        text += start_up(translation.main, program_name);
    return text;
}

}  // namespace orbilo_cc

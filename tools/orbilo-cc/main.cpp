// orbilo-cc: builds a DOS C program as it stands into a program of the emulated PC.
//
//     orbilo-cc plasma.c -o plasma
//
// Two steps: each source is translated (translate.h) into C++ on the runtime of such programs,
// then the C++ is built with the library and the front ends (build_step.h). --translate-only
// stops after the first step and writes the C++, which is what the CMake function
// orbilo_add_dos_program builds.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "build_step.h"
#include "start_up.h"
#include "translate.h"

namespace {

const char* const usage =
    "Usage: orbilo-cc [OPTION...] SOURCE.c... [-o PROGRAM]\n"
    "Builds a DOS C program as it stands into a program of the emulated PC, which takes the front\n"
    "end's options (--headless, --keys, --snapshot, --record, ...; PROGRAM --help lists them).\n"
    "Several sources make one program, with one data segment; their own headers (#include \"x.h\",\n"
    "also as DOS spelled it: \"..\\GFX.H\") are found beside the source that includes them and in\n"
    "the -I folders.\n"
    "\n"
    "  -o FILE            the program to write (default: the first source's name without .c);\n"
    "                     with --translate-only, the C++ source to write, or with several\n"
    "                     sources (or a FILE ending in /) the folder for NAME.cpp of each\n"
    "  -I DIR             a folder of the program's own headers\n"
    "  -D NAME[=VALUE]    a macro, as the DOS compiler's -D\n"
    "  -U NAME            no such macro (undoes a -D before it, or one of the compiler's own)\n"
    "  -mt -ms -mm -mc -ml -mh, --model=NAME\n"
    "                     the memory model: tiny, small (the default), medium, compact, large or\n"
    "                     huge; in compact, large and huge a data pointer without near is far\n"
    "  --name NAME        the program's name in its messages and --help (default: PROGRAM's)\n"
    "  --translate-only   write the C++ of the sources and stop\n"
    "  --depfile FILE     also write the files the C++ was made from, as a make rule\n"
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
    std::string depfile;
    std::vector<std::string> include_dirs;
    std::vector<std::string> macros;  // "-DNAME=VALUE" and "-UNAME", in order
    std::string model = "small";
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

// The options that take a value, as a separate word or joined (-Iinclude, -DDEBUG=1).
struct ValueOption {
    const char* word;
    const char* what;
};
const ValueOption value_options[] = {{"-o", "a file name"}, {"--name", "a name"}, {"-I", "a folder"},
                                     {"-D", "a macro"},     {"-U", "a macro"},   {"--depfile", "a file name"}};

void take_value(const std::string& word, const std::string& value, Options& options)
{
    if (word == "-o")
        options.output = value;
    else if (word == "--name")
        options.name = value;
    else if (word == "-I")
        options.include_dirs.push_back(value);
    else if (word == "-D" || word == "-U")
        options.macros.push_back(word + value);
    else
        options.depfile = value;
}

// 0 on success, 2 (having said why) on a usage error, -1 when --help was asked for.
int parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help")
            return -1;
        bool taken = false;
        for (const ValueOption& option : value_options) {
            const std::string name = option.word;
            if (word == name) {
                if (i + 1 >= argc) {
                    std::cerr << "orbilo-cc: " << word << " needs " << option.what << "\n";
                    return 2;
                }
                take_value(name, argv[++i], options);
                taken = true;
            } else if (name.size() == 2 && word.size() > 2 && word.compare(0, 2, name) == 0) {
                take_value(name, word.substr(2), options);
                taken = true;
            }
            if (taken)
                break;
        }
        if (taken)
            continue;
        static const std::map<std::string, std::string> models = {
            {"-mt", "tiny"}, {"-ms", "small"}, {"-mm", "medium"}, {"-mc", "compact"}, {"-ml", "large"}, {"-mh", "huge"}};
        if (models.count(word)) {
            options.model = models.at(word);
            continue;
        }
        if (word == "--model" || word.rfind("--model=", 0) == 0) {
            if (word == "--model" && i + 1 >= argc) {
                std::cerr << "orbilo-cc: --model needs a model's name\n";
                return 2;
            }
            const std::string name = word == "--model" ? argv[++i] : word.substr(8);
            bool known = false;
            for (const auto& [flag, model] : models)
                known = known || model == name;
            if (!known) {
                std::cerr << "orbilo-cc: unknown memory model " << name << " (tiny, small, medium, compact, large or huge)\n";
                return 2;
            }
            options.model = name;
            continue;
        }
        if (word == "--translate-only") {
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
    if (options.web && options.translate_only) {
        std::cerr << "orbilo-cc: --web builds a site; --translate-only writes C++ alone\n";
        return 2;
    }
    if (options.output.empty())
        options.output = options.translate_only ? (options.sources.size() == 1 ? base_name(options.sources[0]) + ".cpp" : ".")
                         : options.web          ? base_name(options.sources[0]) + "-web"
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

// The C++ file of each source: its name without .c, made unique among the program's sources.
std::vector<std::string> cxx_names(const std::vector<std::string>& sources)
{
    std::vector<std::string> names;
    for (const std::string& source : sources) {
        std::string name = base_name(source);
        for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
            name = base_name(source) + "-" + std::to_string(n);
        names.push_back(name);
    }
    return names;
}

// A make rule: the C++ files depend on the sources and the headers they read.
bool write_depfile(const std::string& path, const std::vector<std::string>& targets, const std::vector<std::string>& inputs)
{
    auto escaped = [](const std::string& name) {
        std::string out;
        for (const char c : name) {
            if (c == ' ' || c == '#' || c == '\\')
                out += '\\';
            if (c == '$')
                out += '$';
            out += c;
        }
        return out;
    };
    std::string text;
    for (const std::string& target : targets)
        text += (text.empty() ? "" : " ") + escaped(target);
    text += ":";
    for (const std::string& input : inputs)
        text += " \\\n  " + escaped(input);
    return write_file(path, text + "\n");
}

struct Translated {
    std::vector<orbilo_cc::Translation> units;
    bool ok = true;
};

// What the sources tell each other: the objects kept in the data segment, the objects defined in
// more than one source and where each stays defined, the functions called or declared without
// their parameters in one source and defined in another.
orbilo_cc::ProgramFacts program_facts(const std::vector<orbilo_cc::Translation>& units)
{
    orbilo_cc::ProgramFacts facts;
    std::map<std::string, int> definitions;
    std::map<std::string, std::pair<std::string, bool>> owners;  // the source, and whether it gives a value
    for (const orbilo_cc::Translation& unit : units) {
        for (const auto& [name, type] : unit.kept_globals)
            if (facts.kept[name].empty())
                facts.kept[name] = type;
        for (const auto& [name, initialised] : unit.defined_globals) {
            ++definitions[name];
            const auto [owner, first] = owners.try_emplace(name, unit.source, initialised);
            if (!first && initialised && !owner->second.second)
                owner->second = {unit.source, true};
        }
    }
    for (const auto& [name, count] : definitions)
        if (count > 1)
            facts.defined_in[name] = owners.at(name).first;
    for (const orbilo_cc::Translation& unit : units)
        for (const std::string& name : unit.wanted_functions)
            for (const orbilo_cc::Translation& other : units)
                if (const auto defined = other.defined_functions.find(name); defined != other.defined_functions.end()) {
                    facts.functions.emplace(name, defined->second);
                    break;
                }
    return facts;
}

// Each source translated, and all of them again with what they told each other until that holds
// (a third time when only the second told a kept object's size: the source that defines it need
// not be the one that makes it far).
Translated translate_all(const Options& options, orbilo_cc::TranslateOptions translate_options)
{
    Translated result;
    // Each source's functions of others that it calls undeclared or declares without parameters
    // (where its declaration gives the result the definition gives).
    std::vector<std::set<std::string>> undeclared(options.sources.size());
    for (int round = 0; round < 3; ++round) {
        result = {};
        for (std::size_t i = 0; i < options.sources.size(); ++i) {
            translate_options.declared_first.clear();
            for (const std::string& name : undeclared[i])
                if (const auto defined = translate_options.program.functions.find(name);
                    defined != translate_options.program.functions.end() && !defined->second.c_prototype.empty())
                    translate_options.declared_first[name] = defined->second.c_prototype;
            result.units.push_back(orbilo_cc::translate_file(options.sources[i], translate_options));
        }
        if (options.sources.size() == 1)
            break;
        orbilo_cc::ProgramFacts facts = program_facts(result.units);
        std::vector<std::set<std::string>> calls;
        for (const orbilo_cc::Translation& unit : result.units) {
            calls.push_back(unit.undeclared_calls);
            for (const auto& [name, returns] : unit.declared_without_parameters)
                if (const auto defined = facts.functions.find(name);
                    defined != facts.functions.end() && defined->second.c_result == returns)
                    calls.back().insert(name);
        }
        if (facts == translate_options.program && calls == undeclared)
            break;
        translate_options.program = std::move(facts);
        undeclared = std::move(calls);
    }
    // A fault of a header that several sources include is told once.
    std::set<std::string> told;
    for (const orbilo_cc::Translation& unit : result.units) {
        for (const std::string& message : unit.errors)
            if (told.insert(message).second)
                std::cerr << message << "\n";
        result.ok = result.ok && unit.ok;
    }
    return result;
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
    translate_options.macros = options.macros;
    translate_options.model = options.model;
    translate_options.program_name = options.name;
    const Translated translated = translate_all(options, translate_options);
    if (!translated.ok)
        return 1;
    std::vector<std::string> cxx_texts;
    int mains = 0;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < options.sources.size(); ++i) {
        const orbilo_cc::Translation& unit = translated.units[i];
        mains += unit.main.present ? 1 : 0;
        cxx_texts.push_back(orbilo_cc::translated_source(options.sources[i], unit, options.name, options.macros));
        inputs.push_back(options.sources[i]);
        for (const std::string& header : unit.headers)
            if (std::find(inputs.begin(), inputs.end(), header) == inputs.end())
                inputs.push_back(header);
    }
    const std::vector<std::string> names = cxx_names(options.sources);
    if (options.translate_only) {
        // One source: -o is its C++; several (or -o DIR/): -o is the folder of their C++.
        std::vector<std::string> written;
        const bool folder = options.sources.size() > 1 || options.output.back() == '/';
        if (folder && mkdir(options.output.c_str(), 0777) != 0 && errno != EEXIST) {
            std::cerr << "orbilo-cc: cannot make the folder " << options.output << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        for (std::size_t i = 0; i < cxx_texts.size(); ++i) {
            const std::string path = folder ? options.output + (options.output.back() == '/' ? "" : "/") + names[i] + ".cpp"
                                            : options.output;
            if (!write_file(path, cxx_texts[i]))
                return 1;
            written.push_back(path);
        }
        return options.depfile.empty() || write_depfile(options.depfile, written, inputs) ? 0 : 1;
    }
    if (mains != 1) {
        std::cerr << "orbilo-cc: " << (mains == 0 ? "no source has a main" : "more than one source has a main") << "\n";
        return 1;
    }
    if (!options.depfile.empty() && !write_depfile(options.depfile, {options.output}, inputs))
        return 1;

    // The build step, from the C++ written beside the program (kept with --keep).
    orbilo_cc::BuildRequest request;
    request.output = options.output;
    request.verbose = options.verbose;
    // For a site, the C++ goes beside the folder, not into what the server serves.
    std::string stem = options.output;
    while (options.web && stem.size() > 1 && stem.back() == '/')
        stem.pop_back();
    for (std::size_t i = 0; i < cxx_texts.size(); ++i) {
        const std::string path = stem + "." + names[i] + ".cpp";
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

#include "run/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "files/host_error.h"

namespace host {

namespace {

struct NamedKey {
    std::string_view name;
    pc::KeyStroke key;
};

constexpr pc::KeyStroke function_key(int n) { return {0, static_cast<std::uint8_t>(pc::ScanF1 + n - 1)}; }

// ASCII and scan codes as the BIOS queues them.
constexpr NamedKey NamedKeys[] = {
    {"esc", {pc::KeyEscape, pc::ScanEscape}},
    {"enter", {pc::KeyEnter, pc::ScanEnter}},
    {"space", {' ', pc::ScanSpace}},
    {"tab", {pc::KeyTab, pc::ScanTab}},
    {"backspace", {pc::KeyBackspace, pc::ScanBackspace}},
    {"up", {0, pc::ScanUp}},
    {"down", {0, pc::ScanDown}},
    {"left", {0, pc::ScanLeft}},
    {"right", {0, pc::ScanRight}},
    {"f1", function_key(1)},
    {"f2", function_key(2)},
    {"f3", function_key(3)},
    {"f4", function_key(4)},
    {"f5", function_key(5)},
    {"f6", function_key(6)},
    {"f7", function_key(7)},
    {"f8", function_key(8)},
    {"f9", function_key(9)},
    {"f10", function_key(10)},
};

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool parse_decimal(std::string_view text, double& value)
{
    // strtod also takes leading blanks, a plus sign and hexadecimal, which from_chars does not.
    if (text.empty() || text.find_first_of("xX") != std::string_view::npos)
        return false;
    const unsigned char first = static_cast<unsigned char>(text.front());
    if (first != '-' && first != '.' && std::isdigit(first) == 0 && std::isalpha(first) == 0)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

bool key_from_name(std::string_view name, pc::KeyStroke& key)
{
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0]))) {
        key = {static_cast<std::uint8_t>(name[0]), 0};
        return true;
    }
    const std::string wanted = lower(name);
    for (const NamedKey& named : NamedKeys) {
        if (named.name == wanted) {
            key = named.key;
            return true;
        }
    }
    return false;
}

pc::Nanoseconds parse_duration(std::string_view text, std::string_view option)
{
    double scale = 1e9;
    std::string_view number = text;
    if (number.ends_with("ms")) {
        scale = 1e6;
        number.remove_suffix(2);
    } else if (number.ends_with("s")) {
        number.remove_suffix(1);
    }
    double value = 0;
    if (!parse_decimal(number, value) || !std::isfinite(value) || value < 0 || value > 1e6)
        throw HostError(std::string(option) + ": '" + std::string(text) +
                        "' is not a time (write it as 12.5s, 250ms or 12.5)");
    return static_cast<pc::Nanoseconds>(std::llround(value * scale));
}

std::vector<ScriptedKey> parse_key_script(std::string_view script)
{
    std::vector<ScriptedKey> keys;
    if (script.empty() || script.back() == ',')
        throw HostError("--keys: '" + std::string(script) + "' ends without a key (write KEY@TIME joined by commas)");
    while (!script.empty()) {
        const std::size_t comma = script.find(',');
        const std::string_view entry = script.substr(0, comma);
        script = comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1);

        const std::size_t at = entry.rfind('@');
        if (at == std::string_view::npos || at == 0 || at + 1 == entry.size())
            throw HostError("--keys: '" + std::string(entry) + "' is not KEY@TIME (for example esc@12.5s or esc@f900)");
        ScriptedKey scripted;
        if (!key_from_name(entry.substr(0, at), scripted.key))
            throw HostError("--keys: unknown key '" + std::string(entry.substr(0, at)) +
                            "' (esc, enter, space, tab, backspace, up, down, left, right, f1-f10 or one character)");
        const std::string_view when = entry.substr(at + 1);
        if (when.size() > 1 && (when[0] == 'f' || when[0] == 'F') && std::isdigit(static_cast<unsigned char>(when[1]))) {
            const auto [end, error] = std::from_chars(when.data() + 1, when.data() + when.size(), scripted.frame);
            if (error != std::errc() || end != when.data() + when.size() || scripted.frame < 0)
                throw HostError("--keys: '" + std::string(when) + "' is not a frame number");
            scripted.is_frame = true;
        } else {
            scripted.time_ns = parse_duration(when, "--keys");
        }
        keys.push_back(scripted);
    }
    return keys;
}

}  // namespace host

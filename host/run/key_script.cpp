#include "run/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/host_error.h"
#include "bios/bios_keys.h"
#include "chips/typematic.h"
#include "machine/machine.h"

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

namespace {

// Short names for keys whose names in the key table are long.
struct ShortName {
    std::string_view name, key;
};
constexpr ShortName ShortNames[] = {
    {"esc", "Escape"},        {"shift", "ShiftLeft"},     {"lshift", "ShiftLeft"}, {"rshift", "ShiftRight"},
    {"ctrl", "ControlLeft"},  {"lctrl", "ControlLeft"},   {"rctrl", "ControlRight"}, {"alt", "AltLeft"},
    {"lalt", "AltLeft"},      {"ralt", "AltRight"},       {"up", "ArrowUp"},       {"down", "ArrowDown"},
    {"left", "ArrowLeft"},    {"right", "ArrowRight"},    {"pgup", "PageUp"},      {"pgdn", "PageDown"},
    {"ins", "Insert"},        {"del", "Delete"},          {"caps", "CapsLock"},    {"return", "Enter"},
};

// "--keys: 'QUOTED'" and the rest: one place builds the messages (each built where it is thrown
// costs the WebAssembly build its unwinding code).
[[noreturn]] void refuse(std::string_view quoted, std::string_view rest)
{
    std::string message = "--keys: '";
    message.append(quoted).append("'").append(rest);
    throw HostError(message);
}

const char* const KeyNamesHelp = " is not a key (esc, enter, space, tab, backspace, up, down, left, right, f1-f12, one character, "
                                 "or a key's name such as shift, ctrl, alt, pgup, home, Numpad5)";

bool is_modifier(int usage)
{
    const pc::KeyDefinition* key = pc::key_by_usage(usage);
    return key != nullptr && (key->kind == pc::KeyKind::shift_left || key->kind == pc::KeyKind::shift_right ||
                              key->kind == pc::KeyKind::ctrl || key->kind == pc::KeyKind::alt);
}

// The key that types one character, with Shift if it needs it.
int usage_of_character(char c, bool& needs_shift)
{
    const std::optional<pc::KeyTyping> typing =
        pc::typing_of({static_cast<std::uint8_t>(c), 0}, 0);
    if (!typing || typing->ctrl || typing->alt)
        return 0;
    needs_shift = typing->shift;
    return typing->key->usage;
}

void parse_moment(std::string_view when, ScriptedKey& scripted)
{
    if (when.size() > 1 && (when[0] == 'f' || when[0] == 'F') && std::isdigit(static_cast<unsigned char>(when[1]))) {
        const auto [end, error] = std::from_chars(when.data() + 1, when.data() + when.size(), scripted.frame);
        if (error != std::errc() || end != when.data() + when.size() || scripted.frame < 0)
            refuse(when, " is not a frame number");
        scripted.is_frame = true;
    } else {
        scripted.time_ns = parse_duration(when, "--keys");
    }
}

// "ctrl+alt+del": the modifiers and the key, as usages; a lone character or a name of the
// typed keystrokes stays a keystroke when nothing is held round it.
void parse_key(std::string_view spelled, ScriptedKey& scripted)
{
    std::string_view rest = spelled;
    std::size_t held = 0;
    for (std::size_t plus = rest.find('+'); plus != std::string_view::npos && plus + 1 < rest.size() && plus > 0;
         plus = rest.find('+')) {
        const int usage = key_usage_from_name(rest.substr(0, plus));
        if (!is_modifier(usage) || held == scripted.modifiers.size() - 1)
            refuse(spelled, " holds a key round another that is not shift, ctrl or alt");
        scripted.modifiers[held++] = usage;
        rest = rest.substr(plus + 1);
    }
    if (held == 0 && scripted.action == ScriptedKey::Action::type && key_from_name(rest, scripted.key))
        return;
    bool needs_shift = false;
    scripted.usage = rest.size() == 1 ? usage_of_character(rest[0], needs_shift) : key_usage_from_name(rest);
    if (scripted.usage == 0)
        refuse(rest, KeyNamesHelp);
    if (needs_shift)
        scripted.modifiers[held++] = pc::key_by_name("ShiftLeft")->usage;
    if (held != 0 && scripted.action != ScriptedKey::Action::type)
        refuse(spelled, ": press and release one key at a time");
}

// Whether a key is held, and since which press: a release ends the repeats of its own press only.
struct HeldKeys {
    std::vector<std::pair<int, std::uint64_t>> presses;
    std::uint64_t serial = 0;
    std::uint64_t* find(int usage)
    {
        for (auto& [held, since] : presses)
            if (held == usage)
                return &since;
        return nullptr;
    }
};

void repeat_while_held(pc::Machine& machine, const std::shared_ptr<HeldKeys>& held, int usage, std::uint64_t press,
                       pc::Nanoseconds at)
{
    machine.schedule_key_action(at, [&machine, held, usage, press] {
        const std::uint64_t* since = held->find(usage);
        if (since == nullptr || *since != press)
            return;
        machine.key_event(usage, true);
        repeat_while_held(machine, held, usage, press, machine.now() + pc::TypematicPeriodNs);
    });
}

}  // namespace

int key_usage_from_name(std::string_view name)
{
    // In a buffer of its own, lower case, with kp5, kpenter and the like as the table's Numpad5.
    char buffer[24];
    std::size_t length = 0;
    if (name.size() > 2 && (name[0] == 'k' || name[0] == 'K') && (name[1] == 'p' || name[1] == 'P')) {
        for (const char c : std::string_view("numpad"))
            buffer[length++] = c;
        name.remove_prefix(2);
    }
    if (length + name.size() > sizeof buffer)
        return 0;
    for (const char c : name)
        buffer[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view wanted(buffer, length);
    for (const ShortName& named : ShortNames)
        if (named.name == wanted)
            wanted = named.key;
    const pc::KeyDefinition* key = pc::key_by_name_any_case(wanted);
    return key != nullptr ? key->usage : 0;
}

std::vector<ScriptedKey> parse_key_script(std::string_view script)
{
    std::vector<ScriptedKey> keys;
    if (script.empty() || script.back() == ',')
        refuse(script, " ends without a key (write KEY@TIME joined by commas)");
    while (!script.empty()) {
        const std::size_t comma = script.find(',', 1);  // a comma first is the key ',' itself
        const std::string_view entry = script.substr(0, comma);
        script = comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1);

        const std::size_t at = entry.rfind('@');
        if (at == std::string_view::npos || at == 0 || at + 1 == entry.size())
            refuse(entry, " is not KEY@TIME (for example esc@12.5s or esc@f900)");
        ScriptedKey scripted;
        std::string_view spelled = entry.substr(0, at);
        if (spelled.starts_with("press:") && spelled.size() > 6) {
            scripted.action = ScriptedKey::Action::press;
            spelled.remove_prefix(6);
        } else if (spelled.starts_with("release:") && spelled.size() > 8) {
            scripted.action = ScriptedKey::Action::release;
            spelled.remove_prefix(8);
        }
        parse_key(spelled, scripted);
        parse_moment(entry.substr(at + 1), scripted);
        keys.push_back(scripted);
    }
    return keys;
}

void schedule_key_script(pc::Machine& machine, const std::vector<ScriptedKey>& script)
{
    auto held = std::make_shared<HeldKeys>();
    for (const ScriptedKey& scripted : script) {
        const int usage = scripted.usage;
        // What happens at the key's moment; what follows (the release of a typed key) is timed
        // from there.
        std::function<void()> action;
        switch (scripted.action) {
        case ScriptedKey::Action::type:
            if (usage == 0) {  // a keystroke, typed by the machine
                if (scripted.is_frame)
                    machine.schedule_key_at_frame(scripted.frame, scripted.key);
                else
                    machine.schedule_key(scripted.time_ns, scripted.key);
                continue;
            }
            action = [&machine, usage, modifiers = scripted.modifiers] {
                for (const int modifier : modifiers)
                    if (modifier != 0)
                        machine.key_event(modifier, true);
                machine.key_event(usage, true);
                const pc::Nanoseconds release = machine.now() + pc::KeyHoldNs;
                machine.schedule_key_event(release, usage, false);
                for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
                    if (*modifier != 0)
                        machine.schedule_key_event(release, *modifier, false);
            };
            break;
        case ScriptedKey::Action::press:
            action = [&machine, held, usage] {
                if (held->find(usage) != nullptr)
                    return;  // already down
                const std::uint64_t press = ++held->serial;
                held->presses.emplace_back(usage, press);
                machine.key_event(usage, true);
                if (!is_modifier(usage))  // the keyboard repeats the other keys only
                    repeat_while_held(machine, held, usage, press, machine.now() + pc::TypematicDelayNs);
            };
            break;
        case ScriptedKey::Action::release:
            action = [&machine, held, usage] {
                std::erase_if(held->presses, [usage](const auto& press) { return press.first == usage; });
                machine.key_event(usage, false);
            };
            break;
        }
        // A frame number is the VGA's own count of frames, at whatever rate its registers give.
        if (scripted.is_frame)
            machine.schedule_key_action_at_frame(scripted.frame, std::move(action));
        else
            machine.schedule_key_action(scripted.time_ns, std::move(action));
    }
}

}  // namespace host

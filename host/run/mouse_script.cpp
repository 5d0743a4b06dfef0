#include "run/mouse_script.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <memory>
#include <string>

#include "dos/mouse_driver.h"
#include "files/host_error.h"
#include "machine/machine.h"
#include "run/key_script.h"

namespace host {

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr pc::Nanoseconds ClickHoldNs = pc::ns_from_ms(100);

[[noreturn]] void malformed(std::string_view entry, const char* why)
{
    throw HostError("--mouse: '" + std::string(entry) + "' " + why +
                    " (write move:X,Y@TIME, click:BUTTON@TIME, press:BUTTON@TIME or release:BUTTON@TIME, joined by "
                    "commas; X 0-319, Y 0-199, BUTTON left, right or middle)");
}

bool parse_int(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The entries, split at the commas that are not inside a move's "X,Y".
std::vector<std::string_view> entries(std::string_view script)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool in_position = false;
    for (std::size_t i = 0; i <= script.size(); ++i) {
        if (i < script.size() && script[i] == ':')
            in_position = script.substr(start, i - start) == "move";
        if (i < script.size() && script[i] == '@')
            in_position = false;
        if (i == script.size() || (script[i] == ',' && !in_position)) {
            out.push_back(script.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

std::vector<ScriptedMouse> parse_mouse_script(std::string_view script)
{
    std::vector<ScriptedMouse> events;
    for (const std::string_view entry : entries(script)) {
        const std::size_t colon = entry.find(':');
        const std::size_t at = entry.rfind('@');
        if (colon == std::string_view::npos || at == std::string_view::npos || at < colon || at + 1 == entry.size())
            malformed(entry, "is not ACTION:WHAT@TIME");
        const std::string_view action = entry.substr(0, colon);
        const std::string_view what = entry.substr(colon + 1, at - colon - 1);
        ScriptedMouse event;
        if (action == "move") {
            event.action = ScriptedMouse::Action::move;
            const std::size_t comma = what.find(',');
            if (comma == std::string_view::npos || !parse_int(what.substr(0, comma), event.x) ||
                !parse_int(what.substr(comma + 1), event.y) || event.x < 0 || event.x >= ScreenWidth || event.y < 0 ||
                event.y >= ScreenHeight)
                malformed(entry, "has no position on the screen");
        } else {
            if (action == "press")
                event.action = ScriptedMouse::Action::press;
            else if (action == "release")
                event.action = ScriptedMouse::Action::release;
            else if (action == "click")
                event.action = ScriptedMouse::Action::click;
            else
                malformed(entry, "names no action");
            if (what == "left")
                event.button = pc::MouseLeft;
            else if (what == "right")
                event.button = pc::MouseRight;
            else if (what == "middle")
                event.button = pc::MouseMiddle;
            else
                malformed(entry, "names no button");
        }
        const std::string_view when = entry.substr(at + 1);
        if (when.size() > 1 && (when[0] == 'f' || when[0] == 'F') && std::isdigit(static_cast<unsigned char>(when[1]))) {
            const auto [end, error] = std::from_chars(when.data() + 1, when.data() + when.size(), event.frame);
            if (error != std::errc() || end != when.data() + when.size() || event.frame < 0)
                malformed(entry, "has no frame number");
            event.is_frame = true;
        } else {
            event.time_ns = parse_duration(when, "--mouse");
        }
        events.push_back(event);
    }
    return events;
}

void schedule_mouse_script(pc::Machine& machine, const std::vector<ScriptedMouse>& script)
{
    auto pointer = std::make_shared<pc::MouseInput>(
        pc::MouseInput{pc::MouseVirtualWidth / 2, pc::MouseVirtualHeight / 2, 0});
    const auto buttons = [&machine, pointer](std::uint8_t button, bool down) {
        pointer->buttons = static_cast<std::uint8_t>(down ? pointer->buttons | button : pointer->buttons & ~button);
        machine.move_mouse(*pointer);
    };
    // An event at a frame number comes at that frame of the VGA's own count, whatever its rate.
    const auto at = [&machine](const ScriptedMouse& event, std::function<void()> action) {
        if (event.is_frame)
            machine.schedule_at_frame(event.frame, std::move(action));
        else
            machine.schedule(event.time_ns, std::move(action));
    };
    for (const ScriptedMouse& event : script) {
        switch (event.action) {
        case ScriptedMouse::Action::move:
            at(event, [&machine, pointer, event] {
                // A pixel of the 320 x 200 screen is two of the driver's across.
                pointer->x = event.x * pc::MouseVirtualWidth / ScreenWidth;
                pointer->y = event.y * pc::MouseVirtualHeight / ScreenHeight;
                machine.move_mouse(*pointer);
            });
            break;
        case ScriptedMouse::Action::press:
        case ScriptedMouse::Action::release:
            at(event, [buttons, event] { buttons(event.button, event.action == ScriptedMouse::Action::press); });
            break;
        case ScriptedMouse::Action::click:
            at(event, [&machine, buttons, event] {
                buttons(event.button, true);
                machine.schedule(machine.now() + ClickHoldNs, [buttons, event] { buttons(event.button, false); });
            });
            break;
        }
    }
}

}  // namespace host

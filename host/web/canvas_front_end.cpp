#include "canvas_front_end.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bios/bios_keys.h"
#include "start/front_end.h"
#include "files/host_error.h"
#include "run/key_script.h"
#include "machine/machine.h"
#include "page_input.h"
#include "page_replay.h"
#include "page_side_view.h"
#include "page_sound.h"
#include "png/picture_files.h"

namespace host {

namespace {

// The page's side (page.js): it draws what the front end shows and says what state it is in.
EM_JS(void, js_show_frame,
      (const std::uint8_t* rgba, int width, int height, int aspect_x, int aspect_y, double emulated_seconds), {
    if (Module.orbiloPage)
        Module.orbiloPage.showFrame(rgba, width, height, aspect_x, aspect_y, emulated_seconds);
});
EM_JS(void, js_show_time, (double emulated_seconds), {
    if (Module.orbiloPage && Module.orbiloPage.showTime)
        Module.orbiloPage.showTime(emulated_seconds);
});
EM_JS(void, js_set_state, (const char* state, double emulated_seconds), {
    if (Module.orbiloPage)
        Module.orbiloPage.setState(UTF8ToString(state), emulated_seconds);
});
// Hands a file of the module's file system to the user as a download, then removes it.
EM_JS(void, js_offer_file, (const char* path, const char* name), {
    const file = UTF8ToString(path);
    if (Module.orbiloPage)
        Module.orbiloPage.offerFile(FS.readFile(file), UTF8ToString(name));
    FS.unlink(file);
});

// The page's test mode (canvas_front_end.h).
EM_JS(int, js_page_virtual_time, (), { return Module.orbiloPage && Module.orbiloPage.virtualTime ? 1 : 0; });
// A malloc'd copy of the pause time as the page wrote it, or null.
EM_JS(char*, js_page_pause_at, (), {
    const text = Module.orbiloPage && Module.orbiloPage.pauseAt;
    if (!text)
        return 0;
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

// The key table's names (the browser's KeyboardEvent codes) and usages for the page, which maps
// the browser's keys through it: "NAME USAGE" lines.
EM_JS(void, js_key_table, (const char* table), {
    if (Module.orbiloPage && Module.orbiloPage.keyTable)
        Module.orbiloPage.keyTable(UTF8ToString(table));
});

struct CanvasOptions {
    bool virtual_time = false;                   // the test mode: as fast as the host allows
    std::optional<pc::Nanoseconds> pause_at_ns;  // pause at this emulated moment, showing it
    pc::Nanoseconds start_at_ns = 0;             // --start-at: show and pace from here on
};

CanvasOptions page_options(const RunOptions& options)
{
    CanvasOptions page;
    page.start_at_ns = options.window.start_at_ns;
    page.virtual_time = js_page_virtual_time() != 0;
    if (char* text = js_page_pause_at()) {
        const std::string pause_at(text);
        std::free(text);
        page.pause_at_ns = parse_duration(pause_at, "pause-at");
    }
    return page;
}

// The browser's turn: the module's stack unwinds to the page and is wound up again after ms.
// The build leaves a device's stores out of that unwinding (MemoryBus::write_to_device), so a
// turn taken under one could not come back: it ends the run plainly instead.
void give_browser_turn(unsigned ms)
{
    if (pc::MemoryBus::device_stores_under_way != 0) {
        std::fputs("page: the machine took a turn inside a store to a device, where the page cannot pause\n", stderr);
        std::abort();
    }
    emscripten_sleep(ms);
}

// How late a frame may fall behind the host's clock before the front end gives up catching up
// (a slow host, a stalled tab): past it the frames go on from now, later but the same.
constexpr double MaxLagMs = 250;
// In the test mode, the longest stretch of work between two turns of the browser.
constexpr double VirtualTurnMs = 12;
// While a seek runs up to its moment, the browser's turns come less often: each costs a timer's
// few milliseconds, and the seek should take as little of the user's time as it can.
constexpr double SeekTurnMs = 40;
constexpr unsigned HoldStepMs = 50;

// What the page asks of the run, kept here so that a request made before the program starts (a
// tab opened in the background) holds too.
struct PageRequests {
    bool paused = false;
    bool hidden = false;
    bool screenshot = false;
    bool leave = false;  // the page has done with this run (a seek or a restart starts another)
};
PageRequests requests;
PageSideView side_view;

class CanvasFrontEnd final : public pc::FrameListener {
public:
    CanvasFrontEnd(pc::Machine& machine, const CanvasOptions& page, std::string name)
        : machine_(machine), page_(page), name_(std::move(name)), seeking_(page.start_at_ns > 0),
          origin_ms_(emscripten_get_now()), last_turn_ms_(origin_ms_)
    {
    }

    void on_frame(const pc::Machine&, std::int64_t, pc::Nanoseconds time_ns) override
    {
        // Up to the seek's moment nothing is scanned out or paced: only the browser's turns.
        if (seeking_) {
            if (take_turn_now_and_then(SeekTurnMs))
                js_set_state("seeking", pc::seconds_from_ns(time_ns));
            return;
        }
        // A frame like the one shown (the VGA's serial has not moved) is not scanned out again:
        // the page is told only the time.
        const bool changed = !shown_any_ || machine_.vga().frame_serial_now() != picture_.serial;
        if (changed) {
            machine_.vga().scan_out(picture_);
            show();
        } else {
            js_show_time(pc::seconds_from_ns(time_ns));
        }
        side_view.follow(machine_, picture_, changed);
        serve_screenshot();
        if (requests.paused || requests.hidden)
            hold();
        if (page_.virtual_time)
            take_turn_now_and_then();
        else
            wait_until_due(time_ns);
    }

    // Shows the picture of this very moment (not of the last sync) and stops until the page resumes.
    void pause_here()
    {
        machine_.vga().scan_out(picture_);
        show();
        requests.paused = true;
        hold();
    }

    // The seek's moment: its picture shows at once (what a snapshot of it holds), and from here
    // the frames are paced to the host's clock; a seek made while paused stays paused here.
    void arrive()
    {
        seeking_ = false;
        machine_.vga().scan_out(picture_);
        show();
        origin_ms_ = emscripten_get_now() - static_cast<double>(machine_.now()) / 1e6;
        last_turn_ms_ = emscripten_get_now();
        if (requests.paused)
            hold();
        else
            js_set_state("running", pc::seconds_from_ns(machine_.now()));
    }

    // The program has returned: its last screen stays, and screenshots can still be taken, until
    // the page leaves this run.
    void stay_ended(int status)
    {
        machine_.vga().scan_out(picture_);
        show();
        js_set_state(status == 0 ? "ended" : "failed", pc::seconds_from_ns(machine_.now()));
        while (!requests.leave) {
            serve_screenshot();
            side_view.follow(machine_, picture_, false);
            give_browser_turn(HoldStepMs);
        }
    }

    void stop() { machine_.request_stop(); }

private:
    // The canvas takes R, G, B, A bytes: on the module's little-endian memory, 0xAABBGGRR words.
    void show()
    {
        picture_.to_rgb32(rgb_);
        rgba_.resize(rgb_.size());
        for (std::size_t i = 0; i < rgb_.size(); ++i) {
            const std::uint32_t pixel = rgb_[i];
            rgba_[i] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
        }
        shown_any_ = true;
        js_show_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture_.width, picture_.height,
                      picture_.aspect_x, picture_.aspect_y, pc::seconds_from_ns(machine_.now()));
    }

    void wait_until_due(pc::Nanoseconds time_ns)
    {
        const double now = emscripten_get_now();
        double due = origin_ms_ + static_cast<double>(time_ns) / 1e6;
        if (now > due + MaxLagMs) {
            origin_ms_ += now - due;
            due = now;
        }
        if (due >= now + 1) {
            give_browser_turn(static_cast<unsigned>(due - now));
            last_turn_ms_ = emscripten_get_now();
        } else {
            take_turn_now_and_then();
        }
    }

    // Gives the browser a turn when the last was at least turn_ms ago; says whether it did.
    bool take_turn_now_and_then(double turn_ms = VirtualTurnMs)
    {
        const double now = emscripten_get_now();
        if (now - last_turn_ms_ < turn_ms)
            return false;
        give_browser_turn(0);
        last_turn_ms_ = emscripten_get_now();
        return true;
    }

    // Paused by the user, or the tab is in the background: nothing runs, and the time spent here
    // is left out of the pacing, so the program goes on where it stopped.
    void hold()
    {
        const double start = emscripten_get_now();
        js_set_state(requests.paused ? "paused" : "hidden", pc::seconds_from_ns(machine_.now()));
        while ((requests.paused || requests.hidden) && !requests.leave) {
            serve_screenshot();
            side_view.follow(machine_, picture_, false);
            give_browser_turn(HoldStepMs);
        }
        js_set_state("running", pc::seconds_from_ns(machine_.now()));
        const double now = emscripten_get_now();
        origin_ms_ += now - start;
        last_turn_ms_ = now;
    }

    // As the window's F12: an indexed PNG of the emulated picture, named after the program and
    // the host's time.
    void serve_screenshot()
    {
        if (!requests.screenshot)
            return;
        requests.screenshot = false;
        const pc::Picture picture = machine_.scan_out();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = name_ + "-" + stamp + ".png";
        const std::string path = "/tmp/" + name;
        try {
            OutputFile file(path, "screenshot");
            write_picture_png(file, picture);
            js_offer_file(path.c_str(), name.c_str());
        } catch (const HostError& error) {
            std::fprintf(stderr, "%s: %s\n", name_.c_str(), error.what());  // the run goes on without it
        }
    }

    pc::Machine& machine_;
    CanvasOptions page_;
    std::string name_;
    bool seeking_;
    pc::Picture picture_;
    std::vector<std::uint32_t> rgb_;
    std::vector<std::uint32_t> rgba_;
    bool shown_any_ = false;
    double origin_ms_;     // the host's time, in ms, at which emulated time 0 is due
    double last_turn_ms_;  // when the browser last had its turn
};

// The front end and the input the page's calls reach; set while a program runs.
CanvasFrontEnd* running = nullptr;
PageInput* input = nullptr;

void tell_key_table()
{
    std::string table;
    for (int usage = 0; usage < 256; ++usage)
        if (const pc::KeyDefinition* key = pc::key_by_usage(usage))
            table.append(key->name).append(" ").append(std::to_string(usage)).append("\n");
    js_key_table(table.c_str());
}

}  // namespace

int run_canvas(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    const CanvasOptions page = page_options(options);
    RunSkeleton run(options, program, write_picture_png);
    pc::MachineConfig config = headless_machine_config(options);
    config.stop_at_ns = options.run_for_ns;  // a page plays until the program ends
    config.host_keys_on_virtual_time = true;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    CanvasFrontEnd front_end(machine, page, program.name);
    PageInput page_input(machine);
    running = &front_end;
    input = &page_input;
    tell_key_table();
    run.start(machine);
    schedule_page_replay(machine, page_input);
    if (page.start_at_ns > 0)
        machine.schedule(page.start_at_ns, [&front_end] { front_end.arrive(); });
    if (page.pause_at_ns)
        machine.schedule(*page.pause_at_ns, [&front_end] { front_end.pause_here(); });
    machine.add_frame_listener(&front_end);
    // Heard once the frames are paced: after the front end has waited for each, from the seek's
    // moment on.
    PageSound sound(machine);
    if (page.start_at_ns > 0)
        machine.schedule(page.start_at_ns, [&machine, &sound] { machine.add_frame_listener(&sound); });
    else
        machine.add_frame_listener(&sound);
    js_set_state(page.start_at_ns > 0 ? "seeking" : "running", 0);
    const ProgramOutcome outcome = call_program(main);
    machine.remove_frame_listener(&sound);
    machine.remove_frame_listener(&front_end);
    running = nullptr;
    input = nullptr;
    const int status = run.finish(machine, outcome);
    front_end.stay_ended(status);
    return status;
}

}  // namespace host

// What the page calls (page.js).
extern "C" {

// A key down (1) or up (0), by its USB usage (page.js maps the browser's codes through the key
// table the module told it): the emulated moment in ns at which it goes in, or -1 when it does not
// (no program runs, or the PC has no such key).
EMSCRIPTEN_KEEPALIVE double orbilo_page_key_event(int usage, int down)
{
    if (host::input == nullptr)
        return -1;
    return static_cast<double>(host::input->key_event(usage, down != 0));
}

// The pointer over the picture, x and y as fractions of its width and height, and its buttons
// (1 left, 2 right, 4 middle), for the mouse driver.
EMSCRIPTEN_KEEPALIVE void orbilo_page_mouse(double x, double y, int buttons)
{
    if (host::input == nullptr)
        return;
    constexpr int Steps = 10'000;
    host::input->mouse(pc::mouse_position_for_picture(static_cast<int>(x * Steps), static_cast<int>(y * Steps), Steps,
                                                      Steps, static_cast<std::uint8_t>(buttons & 7)));
}

// Ends this run: the program stops at its next wait, and the module exits.
EMSCRIPTEN_KEEPALIVE void orbilo_page_leave()
{
    host::requests.leave = true;
    if (host::running != nullptr)
        host::running->stop();
}

EMSCRIPTEN_KEEPALIVE void orbilo_page_pause(int paused) { host::requests.paused = paused != 0; }

EMSCRIPTEN_KEEPALIVE void orbilo_page_hidden(int hidden) { host::requests.hidden = hidden != 0; }

EMSCRIPTEN_KEEPALIVE void orbilo_page_screenshot() { host::requests.screenshot = true; }

// The side view open (1) or closed (0); the pointer over its panel (in the panel's pixels) or over
// the picture (fractions of its width and height), for the DAC entry it names.
EMSCRIPTEN_KEEPALIVE void orbilo_page_side_view(int open) { host::side_view.open(open != 0); }

EMSCRIPTEN_KEEPALIVE void orbilo_page_point_panel(int x, int y) { host::side_view.point_at_panel(x, y); }

EMSCRIPTEN_KEEPALIVE void orbilo_page_point_picture(double x, double y) { host::side_view.point_at_picture(x, y); }

}

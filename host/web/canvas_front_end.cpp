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
#include "png/picture_files.h"

namespace host {

namespace {

// The page's side (page.js): it draws what the front end shows and says what state it is in.
EM_JS(void, js_show_frame, (const std::uint8_t* rgba, int width, int height, int aspect_x, int aspect_y), {
    if (Module.orbiloPage)
        Module.orbiloPage.showFrame(rgba, width, height, aspect_x, aspect_y);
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

struct CanvasOptions {
    bool virtual_time = false;                   // the test mode: as fast as the host allows
    std::optional<pc::Nanoseconds> pause_at_ns;  // pause at this emulated moment, showing it
};

CanvasOptions page_options()
{
    CanvasOptions page;
    page.virtual_time = js_page_virtual_time() != 0;
    if (char* text = js_page_pause_at()) {
        const std::string pause_at(text);
        std::free(text);
        page.pause_at_ns = parse_duration(pause_at, "pause-at");
    }
    return page;
}

// How late a frame may fall behind the host's clock before the front end gives up catching up
// (a slow host, a stalled tab): past it the frames go on from now, later but the same.
constexpr double MaxLagMs = 250;
// In the test mode, the longest stretch of work between two turns of the browser.
constexpr double VirtualTurnMs = 12;
constexpr unsigned HoldStepMs = 50;

// What the page asks of the run, kept here so that a request made before the program starts (a
// tab opened in the background) holds too.
struct PageRequests {
    bool paused = false;
    bool hidden = false;
    bool screenshot = false;
};
PageRequests requests;

class CanvasFrontEnd final : public pc::FrameListener {
public:
    CanvasFrontEnd(pc::Machine& machine, const CanvasOptions& page, std::string name)
        : machine_(machine), page_(page), name_(std::move(name)), origin_ms_(emscripten_get_now()),
          last_turn_ms_(origin_ms_)
    {
    }

    void on_frame(const pc::Machine&, std::int64_t, pc::Nanoseconds time_ns) override
    {
        machine_.scan_out_rgb32(picture_);
        show();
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
        machine_.scan_out_rgb32(picture_);
        show();
        requests.paused = true;
        hold();
    }

    // The program has returned: its last screen stays, and screenshots can still be taken.
    [[noreturn]] void stay_ended(int status)
    {
        machine_.scan_out_rgb32(picture_);
        show();
        js_set_state(status == 0 ? "ended" : "failed", pc::seconds_from_ns(machine_.now()));
        for (;;) {
            serve_screenshot();
            emscripten_sleep(HoldStepMs);
        }
    }

    void post_key(pc::KeyStroke key) { machine_.post_key(key); }

private:
    void show()
    {
        const std::size_t count = picture_.rgb.size();
        rgba_.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t pixel = picture_.rgb[i];
            rgba_[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
            rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
            rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixel);
            rgba_[4 * i + 3] = 0xFF;
        }
        js_show_frame(rgba_.data(), picture_.width, picture_.height, picture_.aspect_x, picture_.aspect_y);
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
            emscripten_sleep(static_cast<unsigned>(due - now));
            last_turn_ms_ = emscripten_get_now();
        } else {
            take_turn_now_and_then();
        }
    }

    void take_turn_now_and_then()
    {
        const double now = emscripten_get_now();
        if (now - last_turn_ms_ < VirtualTurnMs)
            return;
        emscripten_sleep(0);
        last_turn_ms_ = emscripten_get_now();
    }

    // Paused by the user, or the tab is in the background: nothing runs, and the time spent here
    // is left out of the pacing, so the program goes on where it stopped.
    void hold()
    {
        const double start = emscripten_get_now();
        js_set_state(requests.paused ? "paused" : "hidden", pc::seconds_from_ns(machine_.now()));
        while (requests.paused || requests.hidden) {
            serve_screenshot();
            emscripten_sleep(HoldStepMs);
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
    pc::Picture picture_;
    std::vector<std::uint8_t> rgba_;
    double origin_ms_;     // the host's time, in ms, at which emulated time 0 is due
    double last_turn_ms_;  // when the browser last had its turn
};

// The front end the page's calls reach; set while a program runs.
CanvasFrontEnd* running = nullptr;

}  // namespace

int run_canvas(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main)
{
    const CanvasOptions page = page_options();
    RunSkeleton run(options, program, write_picture_png);
    pc::MachineConfig config = headless_machine_config(options);
    config.stop_at_ns = options.run_for_ns;  // a page plays until the program ends
    config.host_keys_on_virtual_time = true;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    CanvasFrontEnd front_end(machine, page, program.name);
    running = &front_end;
    run.start(machine);
    if (page.pause_at_ns)
        machine.schedule(*page.pause_at_ns, [&front_end] { front_end.pause_here(); });
    machine.add_frame_listener(&front_end);
    js_set_state("running", 0);
    const ProgramOutcome outcome = call_program(main);
    machine.remove_frame_listener(&front_end);
    const int status = run.finish(machine, outcome);
    front_end.stay_ended(status);
}

}  // namespace host

// What the page calls (page.js). A key comes as its USB usage (page.js turns the browser's key
// codes into usages) with the modifiers as bits: 1 Shift, 2 Ctrl, 4 Alt, 8 Caps Lock, 16 Num Lock.
extern "C" {

EMSCRIPTEN_KEEPALIVE void orbilo_page_key(int usage, int modifiers)
{
    const host::KeyModifiers held{.shift = (modifiers & 1) != 0,
                                  .ctrl = (modifiers & 2) != 0,
                                  .alt = (modifiers & 4) != 0,
                                  .caps_lock = (modifiers & 8) != 0,
                                  .num_lock = (modifiers & 16) != 0};
    if (host::running == nullptr)
        return;
    if (const std::optional<pc::KeyStroke> stroke = host::bios_key_for_usage(usage, held))
        host::running->post_key(*stroke);
}

EMSCRIPTEN_KEEPALIVE void orbilo_page_pause(int paused) { host::requests.paused = paused != 0; }

EMSCRIPTEN_KEEPALIVE void orbilo_page_hidden(int hidden) { host::requests.hidden = hidden != 0; }

EMSCRIPTEN_KEEPALIVE void orbilo_page_screenshot() { host::requests.screenshot = true; }

}

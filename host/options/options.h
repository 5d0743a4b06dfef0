#pragma once
// The options of the emulated machine and its front ends, parsed before the program starts.
// Each option is documented beside its parsing in options.cpp; --help is printed from that table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.h"
#include "run/frame_rate.h"
#include "run/key_script.h"
#include "run/mouse_script.h"
#include "files/output_file.h"

namespace host {

// Headless runs start at noon and end after ten minutes of emulated time unless told otherwise.
constexpr pc::Nanoseconds HeadlessNoonNs = 12LL * 3600 * 1'000'000'000;
constexpr pc::Nanoseconds HeadlessDefaultRunForNs = 600LL * 1'000'000'000;

struct Snapshot {
    pc::Nanoseconds time_ns = 0;
    std::string path;
};

// How the window front end shows the picture.
enum class ViewFilter : std::uint8_t {
    smooth,   // whole-number nearest-neighbour scaling, then a slight linear blend to the window's size
    nearest,  // nearest-neighbour straight to the window's size
};

constexpr int DefaultWindowScale = 3;

// A key of the keyboard down or up, by its USB usage (bios_keys.h), at an emulated time.
struct TypedKeyEvent {
    int usage = 0;
    bool pressed = false;
    pc::Nanoseconds time_ns = 0;
};

struct WindowOptions {
    int scale = DefaultWindowScale;  // initial window size: this many times 320 x 240 (320 x 200 with square pixels)
    bool fullscreen = false;
    bool square_pixels = false;
    ViewFilter filter = ViewFilter::smooth;
    bool stats = false;
    bool side_view = false;  // start with the side view (F9) shown
    double speed = 1.0;      // of the emulated clock against the host's
    bool mute = false;       // start with the sound off (a key turns it on)
    pc::Nanoseconds start_at_ns = 0;  // play from here; the time before it runs on virtual time
    std::vector<TypedKeyEvent> typed_keys;  // typed in an earlier run, up to a seek (--typed-keys)
};

struct RunOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedMouse> mouse;
    std::string png_at_end;
    std::vector<Snapshot> snapshots;
    std::optional<pc::Nanoseconds> time_of_day_ns;  // unset: the host's clock in a window, noon headless
    std::optional<pc::Nanoseconds> run_for_ns;
    // Recording (headless, on virtual time).
    std::string record_path;
    std::optional<FrameRate> fps;
    std::string frame_hashes_path;
    std::string audio_hashes_path;
    // The span recorded, in emulated time: frames whose vertical sync begins at or after
    // record_from_ns and before record_to_ns. The run ends at record_to_ns.
    pc::Nanoseconds record_from_ns = 0;
    std::optional<pc::Nanoseconds> record_to_ns;
    std::optional<int> scale;  // --scale as given: the window's default is 3, a GIF's 1
    bool border = false;       // pictures and recordings with the overscan band around them
    std::optional<pc::Nanoseconds> expected_duration_ns;  // from ProgramInfo, for the progress bar
    WindowOptions window;
    std::vector<std::string> given;  // the options given, by their long names, in their order
};

// An option of the program's own, handed to it with its value.
struct ProgramOption {
    std::string name;      // "--level"
    std::string argument;  // empty: a flag
    std::string help;
};

// What a program tells the start of its run about itself: for --help and --version, which of its arguments
// are its own, and whether it has a front end at all.
struct ProgramInfo {
    std::string name;     // the command's name
    std::string summary;  // one line on what it is
    // How long the program runs on its own, in emulated time, when that is known: the progress
    // bar of a recording shows its share of it.
    std::optional<pc::Nanoseconds> expected_duration_ns = std::nullopt;
    std::string version = {};    // empty: the library's
    std::string arguments = {};  // its arguments in the usage line, as "FILE..."; empty: none
    int least_arguments = 0;
    int most_arguments = -1;  // -1: any number
    std::vector<ProgramOption> options = {};
    bool front_end = true;  // false: a batch program, headless, with no front-end options
    bool keep_last_screen = false;  // in a window, however the program ended (pc_program's)
    bool reads_argument_files = false;  // its arguments are files it reads, which no output may replace
};

// The words of a command line split between the front end and the program, each list starting
// with the program's name. The pointers are argv's own.
struct SplitArguments {
    std::vector<char*> front_end;
    std::vector<char*> program;
};

// Throws HostError with a message naming the option on bad input.
SplitArguments split_arguments(int argc, char** argv, const ProgramInfo& program);
RunOptions parse_options(int argc, char** argv);
// Who uses an option, as the options table says: every front end, a window alone, or a window or
// a recorder (--png, --record, --scale...).
enum class OptionUse : std::uint8_t { machine, window, window_or_recorder };
OptionUse option_use(std::string_view name);
// Whether a front-end option (such as "--png") is followed by a value. False for anything not one.
bool option_takes_value(std::string_view name);
// The options given that only a window uses (--fullscreen, --filter, --stats, --side-view,
// --speed, --mute, --start-at), by name, in the order given. --scale and --square-pixels shape
// recordings too.
std::vector<std::string_view> window_options_given(const RunOptions& options);
// Throws HostError when the program's arguments are too few or too many for it.
void check_argument_count(const SplitArguments& split, const ProgramInfo& program);
// Throws HostError when an output of the options names a file the program reads (its arguments,
// for a program that reads_argument_files).
void check_outputs_spare_inputs(const RunOptions& options, const SplitArguments& split, const ProgramInfo& program);

// The files the options name, in the order --record, --frame-hashes, --audio-hashes, --png,
// --snapshot.
std::vector<NamedOutput> named_outputs(const RunOptions& options);
// Whether an output goes to standard output (-): the program's console text then goes to
// standard error.
bool writes_standard_output(const RunOptions& options);

// A key of a front end's own, for --help: "F12+P" and what it does.
struct KeyHelp {
    std::string_view keys;
    std::string_view help;
};
// --help: the program's options, the front end's, and the keys of the front end chosen (none
// for a batch program).
std::string usage_text(const ProgramInfo& program, const std::vector<KeyHelp>& keys = {});

}  // namespace host

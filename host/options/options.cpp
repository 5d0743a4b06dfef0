#include "options/options.h"

#include <charconv>
#include <functional>
#include <string_view>

#include "files/host_error.h"
#include "files/output_file.h"

namespace host {

namespace {

constexpr int MaxWindowScale = 8;

struct OptionSpec {
    std::string_view name;
    std::string_view short_name;  // "-h", or empty
    std::string_view argument;  // empty: a flag
    std::string_view help;
    std::function<void(RunOptions&, std::string_view)> apply;
    // Who uses it: the machine (every front end), a window alone, or a window or a recorder (a
    // build with neither, a batch tool's, refuses both kinds).
    OptionUse use = OptionUse::machine;
};

pc::Nanoseconds parse_time_of_day(std::string_view text)
{
    int parts[3] = {0, 0, 0};
    double seconds = 0;
    const std::string error = "--start-time: '" + std::string(text) + "' is not a time of day (HH:MM or HH:MM:SS.s)";
    std::string_view rest = text;
    for (int i = 0; i < 2; ++i) {
        const std::size_t colon = rest.find(':');
        const std::string_view field = rest.substr(0, colon);
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), parts[i]);
        if (field.empty() || ec != std::errc() || end != field.data() + field.size())
            throw HostError(error);
        if (colon == std::string_view::npos) {
            if (i == 0)
                throw HostError(error);
            rest = {};
            break;
        }
        rest = rest.substr(colon + 1);
        if (rest.empty())
            throw HostError(error);  // "12:00:" names no seconds
    }
    if (!rest.empty() && !parse_decimal(rest, seconds))
        throw HostError(error);
    // Written so that a NaN, which from_chars reads from "nan", fails the seconds' range too.
    if (parts[0] < 0 || parts[0] > 23 || parts[1] < 0 || parts[1] > 59 || !(seconds >= 0 && seconds < 60))
        throw HostError(error);
    return (static_cast<pc::Nanoseconds>(parts[0]) * 3600 + parts[1] * 60) * 1'000'000'000 +
           static_cast<pc::Nanoseconds>(seconds * 1e9);
}

std::string file_name(std::string_view text, std::string_view option)
{
    if (text.empty())
        throw HostError(std::string(option) + ": the file name is empty");
    return std::string(text);
}

// An output that a run writes once: naming it a second time would drop one of the two files
// without a word, so it is a usage error.
void set_single_output(std::string& slot, std::string_view text, std::string_view option, std::string_view more)
{
    const std::string name = file_name(text, option);
    if (!slot.empty())
        throw HostError(std::string(option) + ": given twice ('" + slot + "', then '" + name + "'); a run writes one" +
                        std::string(more));
    slot = name;
}

int parse_scale(std::string_view text)
{
    int scale = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || scale < 1 || scale > MaxWindowScale)
        throw HostError("--scale: '" + std::string(text) + "' is not a whole number from 1 to " +
                        std::to_string(MaxWindowScale));
    return scale;
}

// A speed as 2, 0.5 or 1/8, within what the real-time clock runs at.
double parse_speed(std::string_view text)
{
    const std::string error = "--speed: '" + std::string(text) + "' is not a speed from 1/8 to 8 (as 2, 0.5 or 1/8)";
    const std::size_t slash = text.find('/');
    const std::string_view top = text.substr(0, slash);
    double value = 0;
    if (!parse_decimal(top, value))
        throw HostError(error);
    if (slash != std::string_view::npos) {
        double divisor = 0;
        if (!parse_decimal(text.substr(slash + 1), divisor) || !(divisor > 0))
            throw HostError(error);
        value /= divisor;
    }
    // Written so that a NaN fails too.
    if (!(value >= pc::RealClock::SlowestSpeed && value <= pc::RealClock::FastestSpeed))
        throw HostError(error);
    return value;
}

// "+04@1.5s,-04@1.62s": keys down (+) and up (-) by their USB usage in hex, at emulated times.
std::vector<TypedKeyEvent> parse_typed_keys(std::string_view text)
{
    std::vector<TypedKeyEvent> events;
    if (text.empty() || text.back() == ',')
        throw HostError("--typed-keys: '" + std::string(text) + "' ends without a key");
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t at = entry.find('@');
        TypedKeyEvent event;
        const std::string_view usage = at == std::string_view::npos ? entry : entry.substr(1, at - 1);
        const auto [end, error] = std::from_chars(usage.data(), usage.data() + usage.size(), event.usage, 16);
        if (entry.size() < 4 || (entry[0] != '+' && entry[0] != '-') || at == std::string_view::npos ||
            usage.empty() || error != std::errc() || end != usage.data() + usage.size() || event.usage > 0xFF)
            throw HostError("--typed-keys: '" + std::string(entry) + "' is not +UU@TIME or -UU@TIME");
        event.pressed = entry[0] == '+';
        event.time_ns = parse_duration(entry.substr(at + 1), "--typed-keys");
        events.push_back(event);
    }
    return events;
}

const std::vector<OptionSpec>& option_table()
{
    static const std::vector<OptionSpec> table = {
        {"--help", "-h", "", "show this help and exit", [](RunOptions& o, std::string_view) { o.help = true; }},
        {"--version", "-V", "", "print the version and exit",
         [](RunOptions& o, std::string_view) { o.version = true; }},
        {"--headless", "", "",
         "run without a window, on virtual time (needed where there is no display; --record, --frame-hashes and "
         "--audio-hashes imply it)",
         [](RunOptions& o, std::string_view) { o.headless = true; }},
        {"--keys", "", "SCRIPT",
         "type keys on the emulated keyboard: KEY@TIME joined by commas, TIME as 12.5s, 250ms or f900 "
         "(the VGA's frame 900 at its own rate, as --frame-hashes numbers them); KEY is esc, enter, space, tab, backspace, up, down, left, right, f1-f12, a character "
         "or any key's name (shift, ctrl, alt, pgup, home, Numpad5...), with shift+, ctrl+ or alt+ before it to "
         "hold them round it; press:KEY@TIME holds a key down (repeating it as a keyboard does) until "
         "release:KEY@TIME",
         [](RunOptions& o, std::string_view v) {
             for (const ScriptedKey& key : parse_key_script(v))
                 o.keys.push_back(key);
         }},
        {"--mouse", "", "SCRIPT",
         "move and click the emulated mouse: move:X,Y@TIME, click:BUTTON@TIME, press:BUTTON@TIME or "
         "release:BUTTON@TIME joined by commas; X,Y a pixel of the 320 x 200 screen, BUTTON left, right or middle",
         [](RunOptions& o, std::string_view v) {
             for (const ScriptedMouse& event : parse_mouse_script(v))
                 o.mouse.push_back(event);
         }},
        {"--png", "", "FILE", "when the program ends, save the screen as a PNG picture (- for standard output)",
         [](RunOptions& o, std::string_view v) {
             set_single_output(o.png_at_end, v, "--png", " (--snapshot TIME=FILE takes more pictures)");
         },
         OptionUse::window_or_recorder},
        {"--snapshot", "", "TIME=FILE", "save the screen as a PNG picture at an emulated time (may be repeated)",
         [](RunOptions& o, std::string_view v) {
             const std::size_t equals = v.find('=');
             if (equals == std::string_view::npos || equals + 1 == v.size())
                 throw HostError("--snapshot: '" + std::string(v) + "' is not TIME=FILE (for example 12.5s=shot.png)");
             o.snapshots.push_back({parse_duration(v.substr(0, equals), "--snapshot"), std::string(v.substr(equals + 1))});
         },
         OptionUse::window_or_recorder},
        {"--start-time", "", "HH:MM[:SS]",
         "the time of day at which the machine starts, for the BIOS tick count (default: the host's clock in a "
         "window, 12:00 headless)",
         [](RunOptions& o, std::string_view v) { o.time_of_day_ns = parse_time_of_day(v); }},
        {"--run-for", "", "TIME", "end the run after this much emulated time (headless default: 600s)",
         [](RunOptions& o, std::string_view v) { o.run_for_ns = parse_duration(v, "--run-for"); }},
        {"--record", "", "FILE",
         "record every frame, headless on virtual time: FILE.y4m (written directly), - (a y4m stream on standard "
         "output, which must not be a terminal; the program's console text then goes to standard error), numbered "
         "PNG files such as frames/f%05d.png, FILE.gif (at most 50 frames a second, 320 x 240 times --scale), "
         "FILE.mp4, FILE.webm (encoded by the ffmpeg command, with the speaker's sound), or FILE.wav (the speaker's "
         "sound alone, 48 kHz 16-bit mono)",
         [](RunOptions& o, std::string_view v) { set_single_output(o.record_path, v, "--record", ""); },
         OptionUse::window_or_recorder},
        {"--fps", "", "RATE",
         "frame rate of the recording, as 30, 29.97 or 30000/1001 (default: the VGA's 70.086, and 50 for a GIF); "
         "output frame k shows the latest emulated frame at k / RATE seconds",
         [](RunOptions& o, std::string_view v) { o.fps = parse_frame_rate(v); }, OptionUse::window_or_recorder},
        {"--frame-hashes", "", "FILE",
         "write one line per emulated frame: its number, its time in seconds, the mode and the SHA-256 of the "
         "shown picture (- for standard output)",
         [](RunOptions& o, std::string_view v) { set_single_output(o.frame_hashes_path, v, "--frame-hashes", ""); },
         OptionUse::window_or_recorder},
        {"--audio-hashes", "", "FILE",
         "write one line per emulated frame of the speaker's sound from its vertical sync to the next: the frame's "
         "number and time, its first sample and its count of samples at 48 kHz, and the SHA-256 of them as 16-bit "
         "little-endian values (- for standard output)",
         [](RunOptions& o, std::string_view v) { set_single_output(o.audio_hashes_path, v, "--audio-hashes", ""); },
         OptionUse::window_or_recorder},
        {"--from", "", "TIME",
         "record (and hash) only from this emulated time on, as 12.5s or 250ms; the program still runs from the "
         "start",
         [](RunOptions& o, std::string_view v) { o.record_from_ns = parse_duration(v, "--from"); },
         OptionUse::window_or_recorder},
        {"--to", "", "TIME", "record (and hash) only up to this emulated time, and end the run there",
         [](RunOptions& o, std::string_view v) { o.record_to_ns = parse_duration(v, "--to"); },
         OptionUse::window_or_recorder},
        {"--scale", "", "N",
         "window: open the window N times 320 x 240 (1 to 8, default 3); GIF recording: N times 320 x 240 "
         "(default 1)",
         [](RunOptions& o, std::string_view v) { o.scale = parse_scale(v); }, OptionUse::window_or_recorder},
        {"--border", "", "",
         "recordings, --snapshot and --png: show the overscan border (the colour of the attribute controller's "
         "register 11h, which programs set to time their frames) as a band around the picture, as a VGA monitor "
         "showed it: 1/80 of the width at each side, 1/60 of the height above and below; the frames grow by it "
         "(the window always shows it; frame hashes are of the picture alone)",
         [](RunOptions& o, std::string_view) { o.border = true; }, OptionUse::window_or_recorder},
        {"--fullscreen", "", "", "window: start in fullscreen (F11 toggles it)",
         [](RunOptions& o, std::string_view) { o.window.fullscreen = true; }, OptionUse::window},
        {"--square-pixels", "", "",
         "window: show each emulated pixel square instead of the 4:3 shape of a VGA monitor; video recording: "
         "make the video 960 x 720, 4:3 in square pixels, for players and sites that ignore the sample aspect",
         [](RunOptions& o, std::string_view) { o.window.square_pixels = true; }, OptionUse::window_or_recorder},
        {"--filter", "", "nearest|smooth",
         "window: smooth (default) scales by a whole number with sharp pixels, then blends slightly to the window's "
         "size; nearest scales with nearest-neighbour only, so some pixels come out wider than others",
         [](RunOptions& o, std::string_view v) {
             if (v == "nearest")
                 o.window.filter = ViewFilter::nearest;
             else if (v == "smooth")
                 o.window.filter = ViewFilter::smooth;
             else
                 throw HostError("--filter: '" + std::string(v) + "' is neither nearest nor smooth");
         },
         OptionUse::window},
        {"--stats", "", "",
         "window: at the end, print how many emulated frames were shown, shown twice or never shown, and how much "
         "emulated time played in how much real time",
         [](RunOptions& o, std::string_view) { o.window.stats = true; }, OptionUse::window},
        {"--side-view", "", "",
         "window: start with the side view shown (the VGA's state, its DAC and its planes or hidden page; "
         "F12+V toggles it)",
         [](RunOptions& o, std::string_view) { o.window.side_view = true; }, OptionUse::window},
        {"--speed", "", "F",
         "window: run the emulated clock at F times real time, from 1/8 to 8 (as 2, 0.5 or 1/8; the keys F12+[ "
         "and F12+] halve and double it, F12+Backspace sets it back to 1)",
         [](RunOptions& o, std::string_view v) { o.window.speed = parse_speed(v); }, OptionUse::window},
        {"--mute", "", "", "window: start with the sound off (F12+M turns it on and off)",
         [](RunOptions& o, std::string_view) { o.window.mute = true; }, OptionUse::window},
        {"--start-at", "", "TIME",
         "window: play from this emulated time on; the machine runs up to it on virtual time, as fast as the "
         "host allows",
         [](RunOptions& o, std::string_view v) { o.window.start_at_ns = parse_duration(v, "--start-at"); },
         OptionUse::window},
        {"--typed-keys", "", "EVENTS",
         "the keys typed in an earlier run, down and up again at their times: +UU@TIME (down) and -UU@TIME "
         "(up) joined by commas, UU the key's USB usage in hex; the window's seek passes on those typed before "
         "the moment it seeks to, and a headless run or recording takes them the same",
         [](RunOptions& o, std::string_view v) { o.window.typed_keys = parse_typed_keys(v); }},
    };
    return table;
}

const OptionSpec* option_spec(std::string_view name)
{
    for (const OptionSpec& option : option_table())
        if (option.name == name)
            return &option;
    return nullptr;
}

}  // namespace

OptionUse option_use(std::string_view name)
{
    const OptionSpec* option = option_spec(name);
    return option != nullptr ? option->use : OptionUse::machine;
}

RunOptions parse_options(int argc, char** argv)
{
    RunOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with("-") || arg == "-")
            throw HostError("unexpected argument '" + std::string(arg) + "'");
        std::string_view value;
        bool has_value = false;
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            has_value = true;
        }
        const OptionSpec* found = nullptr;
        for (const OptionSpec& candidate : option_table())
            if (candidate.name == arg || (!candidate.short_name.empty() && candidate.short_name == arg))
                found = &candidate;
        if (found == nullptr)
            throw HostError("unknown option '" + std::string(argv[i]) + "'");
        if (found->argument.empty()) {
            if (has_value)
                throw HostError(std::string(arg) + " takes no value");
        } else if (!has_value) {
            if (i + 1 >= argc)
                throw HostError(std::string(arg) + " needs a value: " + std::string(found->argument));
            value = argv[++i];
        }
        found->apply(options, value);
        options.given.emplace_back(found->name);
    }
    options.window.scale = options.scale.value_or(DefaultWindowScale);
    if (options.fps && options.record_path.empty())
        throw HostError("--fps: there is no recording to set the rate of (add --record FILE)");
    const bool headless = options.headless || !options.record_path.empty() || !options.frame_hashes_path.empty() ||
                          !options.audio_hashes_path.empty();
    if (options.window.start_at_ns > 0 && headless)
        throw HostError("--start-at: a headless run is on virtual time throughout; it takes --snapshot TIME=FILE "
                        "for a picture of a moment");
    // One rule for every option that only a window has: with a headless run it would be dropped
    // without a word, so it is refused.
    if (const std::vector<std::string_view> given = window_options_given(options); headless && !given.empty())
        throw HostError(std::string(given.front()) + ": an option of the window, and this run has none (" +
                        (options.headless ? "--headless" : "a recording runs headless") + ")");
    return options;
}

std::vector<std::string_view> window_options_given(const RunOptions& options)
{
    std::vector<std::string_view> given;
    for (const std::string& name : options.given)
        if (option_use(name) == OptionUse::window)
            given.push_back(option_spec(name)->name);
    return given;
}

std::vector<NamedOutput> named_outputs(const RunOptions& options)
{
    std::vector<NamedOutput> outputs;
    if (!options.record_path.empty())
        outputs.push_back({"--record", options.record_path});
    if (!options.frame_hashes_path.empty())
        outputs.push_back({"--frame-hashes", options.frame_hashes_path});
    if (!options.audio_hashes_path.empty())
        outputs.push_back({"--audio-hashes", options.audio_hashes_path});
    if (!options.png_at_end.empty())
        outputs.push_back({"--png", options.png_at_end});
    for (const Snapshot& snapshot : options.snapshots)
        outputs.push_back({"--snapshot", snapshot.path});
    return outputs;
}

bool writes_standard_output(const RunOptions& options)
{
    for (const NamedOutput& output : named_outputs(options))
        if (output.path == "-")
            return true;
    return false;
}

namespace {

constexpr std::size_t HelpWidth = 80;
constexpr std::size_t HelpIndent = 24;

}  // namespace

bool option_takes_value(std::string_view name)
{
    for (const OptionSpec& option : option_table())
        if (option.name == name)
            return !option.argument.empty();
    return false;
}

namespace {

// The words of text, filled into lines of HelpWidth columns; every line after the first starts
// at indent, and the first goes on from column.
std::string filled(std::string_view text, std::size_t column, std::size_t indent)
{
    std::string out;
    bool first_word = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (!first_word && column + 1 + word.size() > HelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first_word) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first_word = false;
    }
    return out + "\n";
}

// One option's lines of --help: the name and value at the left, the help wrapped at 80 columns.
std::string help_entry(std::string_view name, std::string_view argument, std::string_view help)
{
    std::string left = "  " + std::string(name);
    if (!argument.empty())
        left += " " + std::string(argument);
    if (left.size() + 1 < HelpIndent)
        left += std::string(HelpIndent - left.size(), ' ');
    else
        left += "\n" + std::string(HelpIndent, ' ');
    return left + filled(help, HelpIndent, HelpIndent);
}

const ProgramOption* program_option(const ProgramInfo& program, std::string_view name)
{
    for (const ProgramOption& option : program.options)
        if (option.name == name)
            return &option;
    return nullptr;
}

}  // namespace

std::string usage_text(const ProgramInfo& program, const std::vector<KeyHelp>& keys)
{
    const bool takes_options = program.front_end || !program.options.empty();
    std::string text = "Usage: " + program.name + (takes_options ? " [OPTION]..." : "") +
                       (program.arguments.empty() ? "" : " " + program.arguments) + "\n";
    // The summary's lines are filled at 80 columns like the rest, whatever their length.
    for (std::string_view summary = program.summary; !summary.empty();) {
        const std::size_t end = summary.find('\n');
        text += filled(summary.substr(0, end), 0, 0);
        summary = end == std::string_view::npos ? std::string_view() : summary.substr(end + 1);
    }
    if (!program.options.empty()) {
        text += "\nOptions of " + program.name + ":\n";
        for (const ProgramOption& option : program.options)
            text += help_entry(option.name, option.argument, option.help);
    }
    if (program.front_end) {
        text += "\nOptions of the emulated PC and its front end:\n";
        for (const OptionSpec& option : option_table())
            text += help_entry(option.name, option.argument,
                               option.short_name.empty() ? std::string(option.help)
                                                         : std::string(option.help) + " (also " +
                                                               std::string(option.short_name) + ")");
        text += help_entry("--", "", "end of the options");
        if (!keys.empty()) {
            text += "\nKeys in the window:\n";
            for (const KeyHelp& key : keys)
                text += help_entry(key.keys, "", key.help);
        }
        text += "\n" + filled("Exit status: 0 when the program ran (or its window was closed, or --run-for ended "
                              "it), 1 on a host fault (a file that cannot be written, no window to open) or when "
                              "a requested output was not written, 2 on bad options, 128 + N when ended by signal "
                              "N.",
                              0, 0);
    }
    return text;
}



SplitArguments split_arguments(int argc, char** argv, const ProgramInfo& program)
{
    SplitArguments split;
    split.front_end.push_back(argv[0]);
    split.program.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            split.program.insert(split.program.end(), argv + i + 1, argv + argc);
            break;
        }
        const std::string_view name = arg.substr(0, arg.find('='));
        const bool is_option = arg.starts_with("-") && arg != "-";
        if (!program.front_end) {
            // A batch program's words are its own but for the two questions about it; any other
            // option it does not name is a usage error, not a file to open ("--" goes before a
            // file whose name starts with a dash).
            const bool question = arg == "--help" || arg == "--version" || arg == "-h" || arg == "-V";
            if (question) {
                split.front_end.push_back(argv[i]);
                continue;
            }
            if (is_option && program_option(program, name) == nullptr)
                throw HostError("unknown option '" + std::string(arg) + "'");
        }
        if (const ProgramOption* own = is_option ? program_option(program, name) : nullptr) {
            split.program.push_back(argv[i]);
            if (!own->argument.empty() && name.size() == arg.size()) {
                if (i + 1 >= argc)
                    throw HostError(own->name + " needs a value: " + own->argument);
                split.program.push_back(argv[++i]);
            }
        } else if (!is_option && !program.arguments.empty()) {
            split.program.push_back(argv[i]);
        } else {
            split.front_end.push_back(argv[i]);
            if (is_option && name.size() == arg.size() && option_takes_value(arg) && i + 1 < argc)
                split.front_end.push_back(argv[++i]);
        }
    }
    return split;
}

void check_argument_count(const SplitArguments& split, const ProgramInfo& program)
{
    const int own = static_cast<int>(split.program.size()) - 1;
    if (own < program.least_arguments)
        throw HostError(program.arguments + " is missing");
    // A program that names no arguments takes none, not even after "--".
    if ((program.most_arguments >= 0 && own > program.most_arguments) || (program.arguments.empty() && own > 0))
        throw HostError("unexpected argument '" + std::string(split.program.back()) + "'");
}

void check_outputs_spare_inputs(const RunOptions& options, const SplitArguments& split, const ProgramInfo& program)
{
    if (!program.reads_argument_files)
        return;
    std::vector<NamedOutput> inputs;
    for (std::size_t i = 1; i < split.program.size(); ++i)
        inputs.push_back({"input", split.program[i]});
    check_outputs_spare(named_outputs(options), inputs);
}

}  // namespace host

// Golden frames: the whole demo, played once on virtual time as `orbilo --headless` plays it, with
// chosen frames compared to the frame hash lines kept in tests/golden/golden.txt. A frame that
// changed fails with its number, its name and the first pixel (or palette entry) that differs
// from the PNG file kept beside it. tests/golden/update.sh makes these files again.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "record/frame_hashes.h"
#include "start/front_end.h"
#include "orbilo.h"
#include "png_reader.h"
#include "record/recording.h"

namespace {

const std::string GoldenDir = std::string(ORBILO_SOURCE_DIR) + "/tests/golden/";

// One listed frame joined to its kept hash line, the two files being matched by frame number.
struct Golden {
    std::int64_t frame = 0;
    std::string name;
    std::string line;  // the frame hash line, with its newline
};

// frames.txt names the frames ("FRAME NAME what it shows"); golden.txt holds their hash lines.
std::vector<Golden> read_goldens()
{
    // Keyed by the number each line begins with: stoll reads the digits and stops at the first
    // character after them. If two lines carry the same number, the later one wins, and a line
    // that does not start with a number throws.
    std::map<std::int64_t, std::string> lines;
    std::ifstream hashes(GoldenDir + "golden.txt");
    for (std::string line; std::getline(hashes, line);)
        if (!line.empty())
            lines[std::stoll(line)] = line + "\n";
    std::vector<Golden> goldens;
    std::ifstream frames(GoldenDir + "frames.txt");
    for (std::string line; std::getline(frames, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Golden golden;
        // Extraction stops at white space, so "120 title The title screen" gives frame 120 and
        // name "title", and the description is left unread. The name therefore cannot hold spaces;
        // it is also the stem of the PNG's file name.
        fields >> golden.frame >> golden.name;
        const auto found = lines.find(golden.frame);
        // A frame without a hash line stays in the list with this text in its place, so that the
        // comparison reports it instead of passing over it. The newline keeps the failure message
        // laid out as for a real line.
        golden.line = found != lines.end() ? found->second : "(no line in golden.txt)\n";
        goldens.push_back(golden);
    }
    return goldens;
}

// Where the picture first differs from the golden PNG, in words.
std::string first_difference(const pc::Picture& picture, const std::string& png_path)
{
    const std::optional<DecodedPng> golden = read_png(png_path);
    if (!golden)
        return "cannot read " + png_path;
    std::ostringstream out;
    // Size and kind must agree before any pixel is compared, because the loops below index the
    // PNG's pixels by the picture's own dimensions and layout.
    if (golden->width != static_cast<png_uint_32>(picture.width) ||
        golden->height != static_cast<png_uint_32>(picture.height) || golden->indexed() != picture.indexed()) {
        out << "the picture is " << picture.width << " x " << picture.height << " " << pc::picture_kind_name(picture.kind)
            << ", the golden PNG " << golden->width << " x " << golden->height << (golden->indexed() ? " indexed" : " RGB");
        return out.str();
    }
    if (picture.indexed()) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
                // Indexes are compared before colours, so a changed palette entry is reported as
                // such and not as a changed pixel.
                if (picture.indexes[i] != golden->pixels[i]) {
                    out << "first differing pixel at x " << x << ", y " << y << ": index " << int{picture.indexes[i]}
                        << ", golden " << int{golden->pixels[i]};
                    return out.str();
                }
            }
        for (std::size_t i = 0; i < picture.palette.size() && i < golden->palette.size(); ++i) {
            const pc::DacColor& c = picture.palette[i];
            const png_color& g = golden->palette[i];
            // The DAC holds 6-bit levels and the PNG 8-bit ones, so the picture's side is widened
            // before comparing.
            if (pc::dac_level_to_8bit(c.red) != g.red || pc::dac_level_to_8bit(c.green) != g.green ||
                pc::dac_level_to_8bit(c.blue) != g.blue) {
                out << "pixels equal; first differing DAC entry " << i << ": " << int{c.red} << "," << int{c.green}
                    << "," << int{c.blue} << " (6-bit), golden " << int{g.red} << "," << int{g.green} << ","
                    << int{g.blue} << " (8-bit)";
                return out.str();
            }
        }
        return "pixels and palette equal to the PNG: golden.txt and the PNG disagree";
    }
    const std::vector<std::uint32_t> rgb = picture.to_rgb32();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
            // The PNG's RGB pixels are three bytes each; they are packed as 0x00RRGGBB to compare
            // with to_rgb32, so bytes 55 55 FF become 0x5555FF.
            const std::uint8_t* g = &golden->pixels[3 * i];
            const std::uint32_t golden_rgb = (std::uint32_t{g[0]} << 16) | (std::uint32_t{g[1]} << 8) | g[2];
            if (rgb[i] != golden_rgb) {
                // A character cell is 9 pixels wide and 16 high: x 100, y 40 lies in text row 2,
                // column 11.
                out << "first differing pixel at x " << x << ", y " << y << " (text row " << y / 16 << ", column "
                    << x / 9 << ")";
                return out.str();
            }
        }
    return "the rendered screen equals the PNG: the character or attribute bytes differ unseen";
}

// Keeps the picture and hash line of the wanted frames while the demo runs; other frames return
// before being scanned out.
struct GoldenCatcher : pc::FrameListener {
    explicit GoldenCatcher(const std::vector<Golden>& goldens)
    {
        // Indexing the map creates an entry with an empty line, which later marks a frame that
        // never came. A frame listed twice shares one entry.
        for (const Golden& golden : goldens)
            wanted[golden.frame];
    }
    void on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns) override
    {
        // Set before the lookup, so it tells how far the run got even when that frame is not a
        // wanted one.
        last_frame = frame;
        const auto found = wanted.find(frame);
        if (found == wanted.end())
            return;
        found->second.picture = machine.scan_out();
        found->second.line = host::frame_hash_line(frame, time_ns, found->second.picture);
    }
    struct Seen {
        pc::Picture picture;
        std::string line;
    };
    std::map<std::int64_t, Seen> wanted;
    std::int64_t last_frame = -1;
};

TEST(GoldenFrames, WholeDemoShowsTheKeptFrames)
{
    // read_goldens takes a file it cannot open for an empty one, so without this check a missing
    // frames.txt would end in a skip instead of a failure.
    for (const char* kept : {"frames.txt", "golden.txt"})
        ASSERT_TRUE(std::ifstream(GoldenDir + kept).is_open()) << "cannot open tests/golden/" << kept;
    const std::vector<Golden> goldens = read_goldens();
    if (goldens.empty())
        GTEST_SKIP() << "no golden frames listed in tests/golden/frames.txt";

    // The machine of a plain headless run; no console is attached, so its text goes nowhere.
    pc::Machine machine(host::headless_machine_config(host::RunOptions{}));
    pc::MachineBinding binding(machine);
    GoldenCatcher catcher(goldens);
    machine.add_frame_listener(&catcher);
    try {
        orbilo::main();
        // Virtual time runs on after the demo returns, so frames of the closing hold reach the
        // catcher too.
        machine.wait_until(machine.now() + host::EndHoldNs);
    } catch (const pc::MachineStopped&) {
        // This failure does not end the test: the frames caught before the stop are still compared
        // below.
        ADD_FAILURE() << "the demo did not end by itself";
    }
    // The machine holds a pointer to the catcher, which is destroyed before it, being declared
    // later.
    machine.remove_frame_listener(&catcher);

    for (const Golden& golden : goldens) {
        SCOPED_TRACE("golden frame " + std::to_string(golden.frame) + " (" + golden.name + ")");
        // The entry exists for every golden, since the catcher was filled from the same list.
        const GoldenCatcher::Seen& seen = catcher.wanted.at(golden.frame);
        if (seen.line.empty()) {
            ADD_FAILURE() << "frame " << golden.frame << " never came: the run ended at frame " << catcher.last_frame;
            continue;
        }
        // The whole line must match, newline included. The PNG is read only after a mismatch, to
        // describe it; it does not decide whether the frame passes.
        if (seen.line != golden.line)
            ADD_FAILURE() << "frame " << golden.frame << " changed:\n  now    " << seen.line << "  golden " << golden.line
                          << "  " << first_difference(seen.picture, GoldenDir + golden.name + ".png");
    }
}

}  // namespace

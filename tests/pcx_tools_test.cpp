// PCX files written by other programs: each tool writes a picture of all 256 colours, decodes
// its own file, and the loader must give the same colour at every pixel. Colours are compared,
// not indexes: each tool builds its palette in its own order.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "orbilo/libs.h"
#include "pcx_files.h"

namespace {

using pcx_files::Bytes;

constexpr int Width = 320;
constexpr int Height = 200;

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
    auto operator<=>(const Rgb&) const = default;
};

Rgb test_colour(int c)
{
    return {static_cast<std::uint8_t>(((c >> 5) & 7) * 36), static_cast<std::uint8_t>(((c >> 2) & 7) * 36),
            static_cast<std::uint8_t>((c & 3) * 85)};
}

// 256 colours: rows 0 to 191 each of one colour (0 to 191), rows 192 to 195 of one colour of 192
// or more, and rows 196 to 199 a gradient of isolated colours 192 to 255.
int test_index(int x, int y) { return y < 196 ? y : 192 + (x + y) % 64; }

Bytes test_ppm()
{
    const std::string head = "P6\n320 200\n255\n";
    Bytes ppm(head.begin(), head.end());
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Rgb rgb = test_colour(test_index(x, y));
            ppm.insert(ppm.end(), {rgb.red, rgb.green, rgb.blue});
        }
    return ppm;
}

// The pixels of a binary PPM of 8-bit samples, or an empty vector if it is not one.
std::vector<Rgb> parse_ppm(const Bytes& file, int& width, int& height)
{
    std::size_t at = 0;
    auto field = [&]() -> long {
        while (at < file.size() && (std::isspace(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n')
                    ++at;
            else
                ++at;
        }
        long value = 0;
        bool any = false;
        while (at < file.size() && std::isdigit(file[at])) {
            value = value * 10 + (file[at++] - '0');
            any = true;
        }
        return any ? value : -1;
    };
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
        return {};
    at = 2;
    width = static_cast<int>(field());
    height = static_cast<int>(field());
    const long max = field();
    ++at;  // the one whitespace byte before the samples
    if (width <= 0 || height <= 0 || max != 255 || file.size() - at < std::size_t(width) * height * 3)
        return {};
    std::vector<Rgb> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i, at += 3)
        pixels[i] = {file[at], file[at + 1], file[at + 2]};
    return pixels;
}

Rgb to_dac(Rgb rgb)
{
    return {static_cast<std::uint8_t>(rgb.red >> 2), static_cast<std::uint8_t>(rgb.green >> 2),
            static_cast<std::uint8_t>(rgb.blue >> 2)};
}

struct Tool {
    const char* name;
    const char* package;  // the Debian package that has it (scripts/setup.sh --test installs it)
    std::string probe;    // a command that succeeds when the tool is there
    std::string encode;   // IN (a PPM) to OUT (a PCX)
    std::string decode;   // IN (a PCX) to OUT (a PPM)
};

const char* const PythonWithPillow = "/usr/bin/python3";

std::vector<Tool> tools()
{
    const std::string python = PythonWithPillow;
    return {
        {"ImageMagick", "imagemagick", "test -x /usr/bin/convert", "/usr/bin/convert IN -type Palette OUT",
         "/usr/bin/convert IN ppm:OUT"},
        {"netpbm", "netpbm", "command -v ppmtopcx && command -v pcxtoppm", "ppmtopcx -8bit IN > OUT",
         "pcxtoppm IN > OUT"},
        {"Pillow", "python3-pil", python + " -c 'import PIL'",
         python + " -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).convert('P', "
                  "palette=Image.Palette.ADAPTIVE, colors=256).save(sys.argv[2], 'PCX')\" IN OUT",
         python + " -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2], "
                  "'PPM')\" IN OUT"},
    };
}

std::string substitute(std::string command, const std::string& in, const std::string& out)
{
    command.replace(command.find("IN"), 2, "'" + in + "'");
    command.replace(command.find("OUT"), 3, "'" + out + "'");
    return command;
}

bool run(const std::string& command, const std::string& log)
{
    return std::system(("{ " + command + "; } >>'" + log + "' 2>&1").c_str()) == 0;
}

bool run_to(const std::string& command, const std::string& log)
{
    // The command sends its output to a file itself (or through > OUT); keep stderr for the log.
    return std::system((command + " 2>>'" + log + "'").c_str()) == 0;
}

std::string text_of(const std::string& path)
{
    const Bytes bytes = pcx_files::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

using PcxFromTools = pcx_files::GuardedPicture;

TEST_F(PcxFromTools, LoadsEveryColourAsTheToolItselfDecodesIt)
{
    const std::string source = dir.write("source.ppm", test_ppm());
    for (const Tool& tool : tools()) {
        SCOPED_TRACE(tool.name);
        const std::string log = dir.file(std::string(tool.name) + ".log");
        ASSERT_TRUE(run(tool.probe, log)) << tool.name << " is missing: install the Debian package " << tool.package
                                          << " (scripts/setup.sh --test does)";
        const std::string pcx = dir.file(std::string(tool.name) + ".pcx");
        const std::string decoded = dir.file(std::string(tool.name) + ".ppm");
        ASSERT_TRUE(run_to(substitute(tool.encode, source, pcx), log))
            << "writing the PCX failed: " << text_of(log);
        ASSERT_TRUE(run_to(substitute(tool.decode, pcx, decoded), log)) << "decoding its own PCX failed: " << text_of(log);

        // What the loader serves: one plane of 8 bits, 320 x 200. Anything else the tool writes
        // is outside the format the loader reads, and this says so instead of comparing.
        const Bytes file = pcx_files::read_file(pcx);
        ASSERT_GE(file.size(), 128u + 769u);
        const std::uint16_t right = static_cast<std::uint16_t>(file[8] | file[9] << 8);
        const std::uint16_t bottom = static_cast<std::uint16_t>(file[10] | file[11] << 8);
        ASSERT_TRUE(file[3] == 8 && file[65] == 1 && right == 319 && bottom == 199)
            << tool.name << " wrote " << int(file[3]) << " bits in " << int(file[65]) << " planes, window to "
            << right << ", " << bottom << ": not a 320 x 200 picture of one 8-bit plane, which is all the loader reads";
        EXPECT_EQ(file[file.size() - 769], 12) << "the palette marker";

        int width = 0;
        int height = 0;
        const std::vector<Rgb> theirs = parse_ppm(pcx_files::read_file(decoded), width, height);
        ASSERT_EQ(width, Width);
        ASSERT_EQ(height, Height);

        ASSERT_EQ(PCX_Load(pcx.c_str(), &picture, 0), 1);
        const Bytes block = this->block();
        std::set<Rgb> colours;
        int high_indexes = 0;
        for (int i = 0; i < Width * Height; ++i) {
            const RGB_color& entry = picture.palette[block[i]];
            const Rgb ours{entry.red, entry.green, entry.blue};
            ASSERT_EQ(ours, to_dac(theirs[i])) << "pixel " << i % Width << ", " << i / Width;
            colours.insert(ours);
            high_indexes += block[i] >= 192;
        }
        EXPECT_EQ(block[64000], 12);
        EXPECT_EQ(guard_bytes_changed(), 0u);

        // The file held what the test meant it to hold.
        EXPECT_EQ(colours.size(), 256u);
        EXPECT_GT(high_indexes, 0) << "no index of 192 or more, which only a run can give";
        for (int i = 0; i < Width * Height; ++i)
            ASSERT_EQ(theirs[i], test_colour(test_index(i % Width, i / Width))) << tool.name << " changed pixel " << i;
    }
}

}  // namespace

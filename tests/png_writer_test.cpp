#include "png/png_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "png_reader.h"
#include "scratch_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The PNG at path, or an empty picture and a failure when it cannot be read.
DecodedPng read_back(const std::string& path)
{
    std::optional<DecodedPng> png = read_png(path);
    if (!png) {
        ADD_FAILURE() << "cannot read " << path << " as a PNG";
        return {};
    }
    return std::move(*png);
}


class PngWriterTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch_.file(name); }

    // A 320 x 200 picture that uses every index in every row, shifted per row so that rows differ.
    static std::vector<std::uint8_t> index_picture()
    {
        std::vector<std::uint8_t> pixels(320 * 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x * 7 + y * 3);
        return pixels;
    }

    // Busy enough that it cannot compress to a few bytes.
    static std::vector<std::uint8_t> noise_picture()
    {
        std::vector<std::uint8_t> pixels(320 * 200);
        std::uint32_t state = 12345;
        for (auto& p : pixels) {
            state = state * 1664525u + 1013904223u;
            p = static_cast<std::uint8_t>(state >> 24);
        }
        return pixels;
    }

    ScratchDir scratch_{"orbilo-png"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(PngWriterTest, IndexedKeepsEveryIndexThePaletteAndTheAspect)
{
    pc::DacPalette palette{};
    for (unsigned i = 0; i < palette.size(); ++i)
        palette[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i >> 2) & 63),
                      static_cast<std::uint8_t>(63 - (i & 63))};
    palette[0] = {0, 63, 32};
    palette[255] = {63, 32, 0};
    const auto pixels = index_picture();

    write_png_indexed(path("frame.png"), 320, 200, pixels.data(), palette, {5, 6});

    const DecodedPng png = read_back(path("frame.png"));
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.pixels, pixels);
    ASSERT_EQ(png.palette.size(), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(png.palette[i].red, pc::dac_level_to_8bit(palette[i].red)) << i;
        EXPECT_EQ(png.palette[i].green, pc::dac_level_to_8bit(palette[i].green)) << i;
        EXPECT_EQ(png.palette[i].blue, pc::dac_level_to_8bit(palette[i].blue)) << i;
    }
    // Full scale maps to full scale, and a level in the middle rounds.
    EXPECT_EQ(png.palette[0].red, 0);
    EXPECT_EQ(png.palette[0].green, 255);
    EXPECT_EQ(png.palette[0].blue, 130);
    EXPECT_EQ(png.palette[255].red, 255);
    EXPECT_EQ(png.palette[255].green, 130);
    EXPECT_EQ(png.palette[255].blue, 0);
    // A pixel 5 wide and 6 high: pHYs aspect is y density over x density.
    EXPECT_TRUE(png.has_phys);
    EXPECT_EQ(png.x_ppu, 6u);
    EXPECT_EQ(png.y_ppu, 5u);
    EXPECT_EQ(png.phys_unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(scratch_.names(), std::set<std::string>{"frame.png"});
}

TEST_F(PngWriterTest, RgbReadsBackExactly)
{
    // An odd, non-square size catches a swapped width and height or a wrong row length.
    constexpr int width = 5;
    constexpr int height = 3;
    const std::vector<std::uint32_t> rgb = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,  //
                                            0x123456, 0x654321, 0xABCDEF, 0x010203, 0xFEFDFC,  //
                                            0x808080, 0x7F7F7F, 0x00A8A8, 0xA85400, 0x5454FC};
    write_png_rgb(path("text.png"), width, height, rgb.data(), {9, 8});

    const DecodedPng png = read_back(path("text.png"));
    EXPECT_EQ(png.width, 5u);
    EXPECT_EQ(png.height, 3u);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_TRUE(png.palette.empty());
    ASSERT_EQ(png.pixels.size(), rgb.size() * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const std::uint8_t* p = &png.pixels[i * 3];
        const std::uint32_t read = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        EXPECT_EQ(read, rgb[i]) << "pixel " << i;
    }
    EXPECT_TRUE(png.has_phys);
    EXPECT_EQ(png.x_ppu, 8u);
    EXPECT_EQ(png.y_ppu, 9u);
}

TEST_F(PngWriterTest, ReplacesAnExistingFile)
{
    const auto pixels = index_picture();
    std::ofstream(path("frame.png")) << "old";
    write_png_indexed(path("frame.png"), 320, 200, pixels.data(), pc::vga_default_palette(), {5, 6});
    EXPECT_EQ(read_back(path("frame.png")).pixels, pixels);
    EXPECT_EQ(scratch_.names(), std::set<std::string>{"frame.png"});
}

// The message names the path, and nothing is left in the directory.
void expect_failure(const std::string& target, const std::string& reason, const auto& write)
{
    try {
        write();
        ADD_FAILURE() << "writing " << target << " did not fail";
    } catch (const HostError& e) {
        EXPECT_EQ(std::string(e.what()), "png: cannot write " + target + ": " + reason);
    }
}

TEST_F(PngWriterTest, FailuresLeaveNothingBehind)
{
    const auto pixels = index_picture();
    const std::vector<std::uint32_t> rgb(320 * 200, 0x00A8A8);
    const auto& palette = pc::vga_default_palette();

    const std::string missing = path("missing/frame.png");
    expect_failure(missing, "No such file or directory",
                   [&] { write_png_indexed(missing, 320, 200, pixels.data(), palette, {5, 6}); });
    expect_failure(missing, "No such file or directory",
                   [&] { write_png_rgb(missing, 320, 200, rgb.data(), {5, 6}); });
    EXPECT_TRUE(scratch_.names().empty());

    // The picture is encoded in full, and only the rename over a directory fails.
    fs::create_directory(path("taken"));
    const std::string taken = path("taken");
    expect_failure(taken, "Is a directory",
                   [&] { write_png_indexed(taken, 320, 200, pixels.data(), palette, {5, 6}); });
    expect_failure(taken, "Is a directory", [&] { write_png_rgb(taken, 320, 200, rgb.data(), {5, 6}); });
    EXPECT_EQ(scratch_.names(), std::set<std::string>{"taken"});
    EXPECT_TRUE(fs::is_empty(taken));
}

TEST_F(PngWriterTest, RejectsPicturesThatCannotBeWritten)
{
    // Wider than libpng accepts: the error comes back from inside libpng.
    const std::vector<std::uint8_t> pixels(2'000'000);
    const auto& palette = pc::vga_default_palette();
    const std::string target = path("frame.png");
    expect_failure(target, "invalid size 0x4",
                   [&] { write_png_indexed(target, 0, 4, pixels.data(), palette, {5, 6}); });
    expect_failure(target, "invalid size 4x-1",
                   [&] { write_png_indexed(target, 4, -1, pixels.data(), palette, {5, 6}); });
    expect_failure(target, "invalid pixel aspect 0:6",
                   [&] { write_png_indexed(target, 4, 4, pixels.data(), palette, {0, 6}); });
    expect_failure(target, "Invalid IHDR data",
                   [&] { write_png_indexed(target, 2'000'000, 1, pixels.data(), palette, {5, 6}); });
    EXPECT_TRUE(scratch_.names().empty());
}

// A file size limit makes the disk "full" part way through the file, as ENOSPC would.
TEST_F(PngWriterTest, FullDiskKeepsThePreviousFileAndLeavesNoPartialFile)
{
    const auto first = index_picture();
    const auto second = noise_picture();
    const auto& palette = pc::vga_default_palette();
    const std::string target = path("frame.png");
    write_png_indexed(target, 320, 200, first.data(), palette, {5, 6});
    const std::string before = file_contents(target);
    ASSERT_GT(before.size(), 0u);

    {
        // Big enough for the signature and header, far too small for the noisy rows.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.set());
        expect_failure(target, "File too large",
                       [&] { write_png_indexed(target, 320, 200, second.data(), palette, {5, 6}); });
    }
    EXPECT_EQ(file_contents(target), before);
    EXPECT_EQ(scratch_.names(), std::set<std::string>{"frame.png"});
}

}  // namespace
}  // namespace host

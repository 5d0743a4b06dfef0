// The GIF recorder: what a viewer plays from the file (giflib's decoder, frames drawn over one
// another) against the emulated pictures they stand for, frame by frame and at the same times.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_sink.h"
#include "start/front_end.h"
#include "gif_reader.h"
#include "orbilo.h"
#include "record/gif_writer.h"
#include "record/recording.h"
#include "scratch_dir.h"
#include "test_pictures.h"
#include "vga/vga_dac.h"
#include "vga/vga_timing.h"

namespace {

// The emulated picture as the GIF should show it: nearest-neighbour to width x height, in the
// DAC's colours.
std::vector<std::uint32_t> expected_canvas(const pc::Picture& picture, int width, int height)
{
    const std::vector<std::uint32_t> rgb = picture.to_rgb32();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y) * width + x] =
                rgb[static_cast<std::size_t>(y * picture.height / height) * picture.width + x * picture.width / width];
    return out;
}

std::size_t canvas_hash(const std::vector<std::uint32_t>& canvas)
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(canvas.data()), canvas.size() * sizeof canvas[0]));
}

struct Written {
    pc::Picture picture;
    std::int64_t repeats;
};

// Writes the pictures as a recording would, then plays the file back.
struct PlayedGif {
    GifPlayback playback;
    std::vector<GifFrameSeen> frames;
    std::vector<std::vector<std::uint32_t>> canvases;
};

PlayedGif write_and_play(const std::vector<Written>& pictures, host::FrameRate rate, int scale = 1, bool border = false)
{
    ScratchDir scratch("orbilo-gif");
    const std::string path = scratch.file("t.gif");
    {
        host::GifWriter writer(std::make_unique<host::FileSink>(path, "record"), rate, scale, border);
        for (const Written& w : pictures)
            writer.write(w.picture, w.repeats);
        writer.finish();
    }
    PlayedGif played;
    played.playback = play_gif(path, [&](const GifFrameSeen& frame, const std::vector<std::uint32_t>& canvas) {
        played.frames.push_back(frame);
        played.canvases.push_back(canvas);
    });
    return played;
}

TEST(GifWriter, StoresWhatChangedAndShowsEveryPictureExactly)
{
    const pc::Picture blank = mode_13h_picture(0);
    pc::Picture dot = blank;
    renewed(dot);
    for (int y = 50; y < 60; ++y)
        for (int x = 100; x < 120; ++x)
            dot.indexes[y * 320 + x] = 9;
    // The DAC changes a colour that is on screen: those pixels change, the rest do not.
    pc::Picture recoloured = dot;
    renewed(recoloured).palette[9] = {63, 0, 0};
    // The DAC changes a colour nobody shows: nothing changes on screen.
    pc::Picture unseen = recoloured;
    renewed(unseen).palette[200] = {1, 2, 3};
    pc::Picture text = text_picture();
    text.indexes.assign(720 * 400, 1);
    for (int x = 0; x < 720; ++x)
        text.indexes[200 * 720 + x] = 63;

    const std::vector<Written> written = {{blank, 2}, {blank, 1}, {dot, 1}, {recoloured, 3}, {unseen, 2}, {text, 1}};
    const PlayedGif played = write_and_play(written, host::GifMostFrameRate);
    EXPECT_EQ(played.playback.width, 320);
    EXPECT_EQ(played.playback.height, 240);
    ASSERT_EQ(played.frames.size(), 4u) << "a repeated picture, or one that shows the same, stretches a frame";

    const std::vector<const pc::Picture*> shown = {&blank, &dot, &recoloured, &text};
    const std::vector<int> delays = {6, 2, 10, 2};  // output frames at 50 a second: 2/100 s each
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(played.canvases[i], expected_canvas(*shown[i], 320, 240));
        EXPECT_EQ(played.frames[i].delay_cs, delays[i]);
        EXPECT_EQ(played.frames[i].disposal, DISPOSE_DO_NOT);
    }
    // The first frame is whole in the global table (the first DAC); the dot is its rectangle
    // alone (rows 50 to 59 of 200 are rows 60 to 71 of 240), in the global table too.
    EXPECT_EQ(played.playback.global_table_size, 256);
    EXPECT_EQ(played.frames[0].width * played.frames[0].height, 320 * 240);
    const GifFrameSeen& dot_frame = played.frames[1];
    EXPECT_EQ(dot_frame.left, 100);
    EXPECT_EQ(dot_frame.width, 20);
    EXPECT_EQ(dot_frame.top, 60);
    EXPECT_EQ(dot_frame.height, 12);
    EXPECT_EQ(dot_frame.local_table_size, 0);
    // The recoloured dot needs a table of its own, cut to the indexes it uses.
    EXPECT_EQ(played.frames[2].width * played.frames[2].height, 20 * 12);
    EXPECT_GT(played.frames[2].local_table_size, 0);
    EXPECT_LE(played.frames[2].local_table_size, 16);
}

TEST(GifWriter, DelaysAreWholeHundredthsOfAtLeastTwoAddingUpToTheRecording)
{
    for (const host::FrameRate rate : {host::FrameRate{50, 1}, host::FrameRate{30, 1}, host::FrameRate{30000, 1001},
                                       host::FrameRate{40, 1}, host::FrameRate{7, 1}}) {
        SCOPED_TRACE(rate.numerator);
        std::vector<Written> written;
        for (int i = 0; i < 50; ++i)
            written.push_back({mode_13h_picture(static_cast<std::uint8_t>(i % 2 + 1)), 1});
        const PlayedGif played = write_and_play(written, rate);
        ASSERT_EQ(played.frames.size(), written.size());
        for (const GifFrameSeen& frame : played.frames) {
            EXPECT_GE(frame.delay_cs, 2);
            // Frame k starts at k / rate, to the nearest hundredth.
            const std::int64_t k = &frame - played.frames.data();
            EXPECT_EQ(frame.start_cs, (k * 100 * rate.denominator + rate.numerator / 2) / rate.numerator);
        }
    }
}

TEST(GifWriter, ScaleSizesThePictureAndTextKeepsItsColours)
{
    pc::Picture text = text_picture();
    for (std::size_t i = 0; i < text.indexes.size(); ++i)
        text.indexes[i] = i % 7 == 0 ? 7 : i % 5 == 0 ? 57 : 0;
    const PlayedGif played = write_and_play({{text, 1}}, host::GifMostFrameRate, 2);
    EXPECT_EQ(played.playback.width, 640);
    EXPECT_EQ(played.playback.height, 480);
    ASSERT_EQ(played.canvases.size(), 1u);
    EXPECT_EQ(played.canvases[0], expected_canvas(text, 640, 480));
}

// With the border the GIF is larger by its band, which shows the overscan colour; the picture
// inside is sampled as it is without one, text included.
TEST(GifWriter, TheBorderBandSurroundsThePictureSampledAsWithout)
{
    struct Case {
        const char* what;
        pc::Picture picture;
        int scale;
        int width, height, band_width, band_height;
    };
    pc::Picture text = text_picture();
    for (std::size_t i = 0; i < text.indexes.size(); ++i)
        text.indexes[i] = i % 7 == 0 ? 7 : 0;
    pc::Picture dots = mode_13h_picture(1);
    for (std::size_t i = 0; i < dots.indexes.size(); i += 3)
        dots.indexes[i] = 14;
    const Case cases[] = {{"mode 13h", dots, 1, 328, 248, 4, 4}, {"text at scale 3", text, 3, 984, 744, 12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Picture picture = c.picture;
        picture.border = 9;
        const PlayedGif played = write_and_play({{pc::with_border(picture), 1}}, host::GifMostFrameRate, c.scale, true);
        ASSERT_EQ(played.playback.width, c.width);
        ASSERT_EQ(played.playback.height, c.height);
        ASSERT_EQ(played.canvases.size(), 1u);
        const std::vector<std::uint32_t>& canvas = played.canvases[0];
        const std::uint32_t border = pc::dac_color_to_rgb32(picture.palette[9]);
        const int inner_width = c.width - 2 * c.band_width, inner_height = c.height - 2 * c.band_height;
        const std::vector<std::uint32_t> inner = expected_canvas(picture, inner_width, inner_height);
        int band_pixels = 0, wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int ix = x - c.band_width, iy = y - c.band_height;
                const bool in_band = ix < 0 || iy < 0 || ix >= inner_width || iy >= inner_height;
                const std::uint32_t want = in_band ? border : inner[static_cast<std::size_t>(iy) * inner_width + ix];
                band_pixels += in_band;
                wrong += canvas[static_cast<std::size_t>(y) * c.width + x] != want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(band_pixels, c.width * c.height - inner_width * inner_height);
    }
}

// Every emulated frame of the demo's run against what the GIF shows at its time: output frame k
// of 50 a second shows the latest emulated frame at k / 50 s after the first.
struct ExpectedFrames : pc::FrameListener {
    void on_frame(const pc::Machine& machine, std::int64_t, pc::Nanoseconds) override
    {
        hashes.push_back(canvas_hash(expected_canvas(machine.scan_out(), 320, 240)));
    }
    std::vector<std::size_t> hashes;
};

TEST(GifWriter, WholeDemoPlaysAsTheEmulatedFramesAtTheirTimes)
{
    ScratchDir scratch("orbilo-gif");
    host::RunOptions options;
    options.record_path = scratch.file("demo.gif");
    const pc::MachineConfig config = host::headless_machine_config(options);
    ExpectedFrames expected;
    {
        host::Recording recording(options, false);
        pc::Machine machine(config);
        pc::MachineBinding binding(machine);
        machine.add_frame_listener(&recording);
        machine.add_frame_listener(&expected);
        orbilo::main();
        machine.wait_until(machine.now() + host::EndHoldNs);
        machine.remove_frame_listener(&expected);
        machine.remove_frame_listener(&recording);
        recording.finish();
    }

    struct Shown {
        std::int64_t start_cs;
        int delay_cs;
        std::size_t hash;
    };
    std::vector<Shown> shown;
    const GifPlayback playback =
        play_gif(options.record_path, [&](const GifFrameSeen& frame, const std::vector<std::uint32_t>& canvas) {
            shown.push_back({frame.start_cs, frame.delay_cs, canvas_hash(canvas)});
        });
    ASSERT_FALSE(shown.empty());
    for (const Shown& s : shown)
        ASSERT_GE(s.delay_cs, 2) << "a frame at " << s.start_cs << "/100 s";

    // The animation lasts as long as the emulated frames, to within one output frame.
    const std::int64_t emulated = static_cast<std::int64_t>(expected.hashes.size());
    const double emulated_cs = 100.0 * emulated * pc::VgaDotsPerFrame / pc::VgaDotClockHz;
    EXPECT_NEAR(static_cast<double>(playback.total_cs), emulated_cs, 2.0);

    std::size_t at = 0;
    int mismatches = 0;
    for (std::int64_t k = 0; 2 * k < playback.total_cs; ++k) {
        while (shown[at].start_cs + shown[at].delay_cs <= 2 * k)
            ++at;
        const std::int64_t frame = k * pc::VgaDotClockHz / (50 * pc::VgaDotsPerFrame);
        ASSERT_LT(frame, emulated);
        if (shown[at].hash != expected.hashes[frame] && ++mismatches <= 5)
            ADD_FAILURE() << "at " << 2 * k << "/100 s the GIF does not show emulated frame " << frame;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

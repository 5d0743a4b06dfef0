// The recorder's parts: frame rates and resampling, PNG sequence names, frame hashes, the y4m
// stream's frames. The output files themselves are tested in output_file_test.cpp, whole runs of the orbilo command are
// tested in tests/cli/record.sh.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <set>

#include "file_size_limit.h"
#include "files/byte_sink.h"
#include "orbilo/dos.h"
#include "png_reader.h"
#include "record/frame_hashes.h"
#include "run/frame_rate.h"
#include "files/host_error.h"
#include "record/recording.h"
#include "scratch_dir.h"
#include "test_pictures.h"
#include "vga/vga_dac.h"
#include "record/video_writer.h"
#include "record/yuv_frame.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameRate, ParsesExactFractions)
{
    struct Case {
        const char* text;
        host::FrameRate rate;
    };
    const Case cases[] = {
        {"30", {30, 1}}, {"29.97", {2997, 100}}, {"30000/1001", {30000, 1001}}, {"70.086", {35043, 500}},
        {"50/2", {25, 1}}, {"0.01", {1, 100}}, {"1000", {1000, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::parse_frame_rate(c.text), c.rate);
    }
    for (const char* bad : {"", "0", "-30", "30fps", "1/0", "0/5", "1001", "0.001", "30.", ".5", "1e3", "30/-1",
                            "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(host::parse_frame_rate(bad), host::HostError);
    }
}

TEST(FrameRate, OutputFrameShowsLatestEmulatedFrameAtItsTime)
{
    // The VGA's own rate gives one output frame per emulated frame.
    for (std::int64_t f = 0; f < 2000; ++f)
        ASSERT_EQ(host::first_output_frame(f, host::VgaFrameRate), f);

    const double frame_period_s = static_cast<double>(pc::VgaDotsPerFrame) / pc::VgaDotClockHz;
    for (const host::FrameRate rate : {host::FrameRate{30, 1}, host::FrameRate{25, 1}, host::FrameRate{100, 1},
                                       host::FrameRate{30000, 1001}, host::FrameRate{1, 1}}) {
        SCOPED_TRACE(rate.numerator);
        // Build the map from output frames to emulated frames the way a player would read it.
        std::vector<std::int64_t> shown;
        const std::int64_t emulated = 1401;  // 20 seconds
        for (std::int64_t f = 0; f < emulated; ++f)
            for (std::int64_t k = host::first_output_frame(f, rate); k < host::first_output_frame(f + 1, rate); ++k) {
                ASSERT_EQ(k, static_cast<std::int64_t>(shown.size()));
                shown.push_back(f);
            }
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const double t = static_cast<double>(k) / rate.hz();
            const auto latest = static_cast<std::int64_t>(std::floor(t / frame_period_s + 1e-9));
            ASSERT_EQ(shown[k], latest) << "output frame " << k;
        }
        // The output lasts as long as the emulated frames, to within one output frame.
        EXPECT_NEAR(static_cast<double>(shown.size()) / rate.hz(), emulated * frame_period_s, 1.0 / rate.hz());
    }
}

TEST(PngSequence, NamesFramesFromTheirPattern)
{
    struct Case {
        const char* pattern;
        std::int64_t number;
        const char* name;
    };
    const Case cases[] = {
        {"frames/f%05d.png", 42, "frames/f00042.png"},
        {"f%d.png", 1234567, "f1234567.png"},
        {"f%03d.png", 123456, "f123456.png"},
        {"100%%-%02d.png", 7, "100%-07.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(host::PngSequenceWriter::name_for(c.pattern, c.number), c.name);
    }
    // Anything else with a percent sign is refused, never formatted.
    for (const char* bad : {"f.png", "f%s.png", "f%n.png", "%d%d.png", "f%5d.png", "f%00d.png", "f%ld.png", "f%.png",
                            "f%", "f%x.png", "%05d-%d.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(host::PngSequenceWriter::name_for(bad, 1), host::HostError);
    }
}

pc::Picture test_picture_13h()
{
    pc::Picture picture = mode_13h_picture();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            picture.indexes[y * 320 + x] = static_cast<std::uint8_t>(x * 7 + y * 3);
    for (int i = 0; i < 256; ++i)
        picture.palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i * 3 % 64),
                              static_cast<std::uint8_t>(i * 5 % 64)};
    return picture;
}

// The names in a folder that are not hidden, and whether any hidden one (a temporary) is there.
std::set<std::string> visible_names(const ScratchDir& scratch, bool& hidden_left)
{
    std::set<std::string> visible;
    hidden_left = false;
    for (const std::string& name : scratch.names())
        if (name.front() == '.')
            hidden_left = true;
        else
            visible.insert(name);
    return visible;
}

TEST(PngSequence, UnchangedFramesGiveIdenticalFilesAndEveryFileKeepsItsPicture)
{
    const ScratchDir scratch("orbilo-pngseq");
    pc::Picture first = test_picture_13h();
    pc::Picture again = first;  // another picture of the same serial
    pc::Picture second = first;
    second.indexes[12345] ^= 0xFF;
    renewed(second);
    const pc::Picture text = text_picture();
    {
        host::PngSequenceWriter writer(scratch.file("f%03d.png"));
        writer.write(first, 2);
        writer.write(again, 1);
        writer.write(second, 0);  // shown in no output frame
        writer.write(second, 1);
        writer.write(text, 1);
        writer.finish();
    }
    bool hidden_left = false;
    EXPECT_EQ(visible_names(scratch, hidden_left),
              (std::set<std::string>{"f000.png", "f001.png", "f002.png", "f003.png", "f004.png"}));
    EXPECT_FALSE(hidden_left);
    const std::string bytes = file_contents(scratch.file("f000.png"));
    EXPECT_EQ(file_contents(scratch.file("f001.png")), bytes);
    EXPECT_EQ(file_contents(scratch.file("f002.png")), bytes);
    EXPECT_NE(file_contents(scratch.file("f003.png")), bytes);

    // Lossless whatever the encoder's settings: the indexes and the palette as shown.
    for (const auto& [name, picture] : {std::pair{"f000.png", &first}, std::pair{"f003.png", &second}}) {
        SCOPED_TRACE(name);
        const std::optional<DecodedPng> png = read_png(scratch.file(name));
        ASSERT_TRUE(png);
        ASSERT_TRUE(png->indexed());
        EXPECT_EQ(png->pixels, picture->indexes);
        ASSERT_EQ(png->palette.size(), 256u);
        EXPECT_EQ(png->palette[77].green, pc::dac_level_to_8bit(picture->palette[77].green));
    }
    const std::optional<DecodedPng> text_png = read_png(scratch.file("f004.png"));
    ASSERT_TRUE(text_png);
    const std::vector<std::uint32_t> rgb = text.to_rgb32();
    ASSERT_EQ(text_png->pixels.size(), rgb.size() * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 997)
        EXPECT_EQ(text_png->pixels[i * 3 + 1], static_cast<std::uint8_t>(rgb[i] >> 8));
}

TEST(PngSequence, AnEndedOrFailedSequenceLeavesOnlyWholeFiles)
{
    bool hidden_left = false;
    {
        // Ended without finish(), as a failed run unwinds: the frames written so far stay.
        const ScratchDir scratch("orbilo-pngseq");
        {
            host::PngSequenceWriter writer(scratch.file("f%02d.png"));
            EXPECT_EQ(visible_names(scratch, hidden_left), std::set<std::string>{});
            EXPECT_TRUE(hidden_left);  // the first frame's temporary, made before the run
            writer.write(test_picture_13h(), 2);
        }
        EXPECT_EQ(visible_names(scratch, hidden_left), (std::set<std::string>{"f00.png", "f01.png"}));
        EXPECT_FALSE(hidden_left);
        EXPECT_TRUE(read_png(scratch.file("f01.png")));
    }
    {
        // A full disk in the middle of a frame: that frame is not there at all.
        const ScratchDir scratch("orbilo-pngseq");
        pc::Picture noise = mode_13h_picture();
        std::uint32_t x = 12345;
        for (std::uint8_t& index : noise.indexes) {
            x = x * 1103515245u + 12345u;
            index = static_cast<std::uint8_t>(x >> 24);
        }
        host::PngSequenceWriter writer(scratch.file("f%02d.png"));
        FileSizeLimit limit(8192);  // far more than a plain frame, far less than noise
        ASSERT_TRUE(limit.set());
        writer.write(mode_13h_picture(3), 1);
        try {
            writer.write(noise, 1);
            ADD_FAILURE() << "a frame larger than the disk's room was written";
        } catch (const host::HostError& error) {
            EXPECT_NE(std::string(error.what()).find("record: cannot write " + scratch.file("f01.png") + ": File too large"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(visible_names(scratch, hidden_left), std::set<std::string>{"f00.png"});
        EXPECT_FALSE(hidden_left);
        EXPECT_TRUE(read_png(scratch.file("f00.png")));
    }
}

TEST(PngSequence, AnExistingFrameIsReplacedByTheOutputFileRules)
{
    // A frame name that is a link to a file: the file is replaced, the link stays.
    const ScratchDir scratch("orbilo-pngseq");
    scratch.write("kept.png", {1, 2, 3});
    ASSERT_EQ(::symlink("kept.png", scratch.file("f1.png").c_str()), 0);
    {
        host::PngSequenceWriter writer(scratch.file("f%d.png"));
        writer.write(test_picture_13h(), 3);
        writer.finish();
    }
    bool hidden_left = false;
    EXPECT_EQ(visible_names(scratch, hidden_left), (std::set<std::string>{"f0.png", "f1.png", "f2.png", "kept.png"}));
    EXPECT_FALSE(hidden_left);
    EXPECT_TRUE(fs::is_symlink(scratch.file("f1.png")));
    EXPECT_EQ(file_contents(scratch.file("kept.png")), file_contents(scratch.file("f0.png")));
}

TEST(FrameHashes, HashIndexesThenSixBitPaletteOrTextCells)
{
    // Expected digests computed independently (Python's hashlib over the same bytes).
    const pc::Picture graphics = test_picture_13h();
    EXPECT_EQ(host::picture_sha256(graphics), "567e44ad6ae0a2965321f26676405e1b16419740d3dd4e4b7327d6347ced3719");

    pc::Picture text = text_picture();
    for (int i = 0; i < 4000; ++i)
        text.text_cells[i] = static_cast<std::uint8_t>(i * 11);
    text.indexes.assign(720 * 400, 0x12);  // the rendering is not part of a text screen's hash
    EXPECT_EQ(host::picture_sha256(text), "fb20b1e2d6d17632a220e0fe92a56ca6643dbf7e58961b62f212dc7f7d509894");

    EXPECT_EQ(host::frame_hash_line(12, 184'014'353, graphics),
              "12 0.184014353 13h 567e44ad6ae0a2965321f26676405e1b16419740d3dd4e4b7327d6347ced3719\n");
    EXPECT_EQ(host::frame_hash_line(9000, 128'417'000'001, text).substr(0, 24), "9000 128.417000001 text ");

    pc::Picture changed = graphics;
    changed.palette[255].blue ^= 1;
    EXPECT_NE(host::picture_sha256(changed), host::picture_sha256(graphics));
}

class MemorySink final : public host::ByteSink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& bytes, bool& finished) : bytes_(bytes), finished_(finished) {}
    void write(const std::uint8_t* data, std::size_t size) override { bytes_.insert(bytes_.end(), data, data + size); }
    void finish() override { finished_ = true; }

private:
    std::vector<std::uint8_t>& bytes_;
    bool& finished_;
};

// BT.601 studio-range luma, from the standard's real coefficients.
int luma_of(const pc::DacColor& c)
{
    const double r = pc::dac_level_to_8bit(c.red), g = pc::dac_level_to_8bit(c.green), b = pc::dac_level_to_8bit(c.blue);
    return static_cast<int>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
}

// The recorder hashes a frame only when the machine says its picture may have changed: its file
// must equal hashing every frame afresh, through every kind of change and with or without a
// video beside it (which draws text screens that the hashes alone leave undrawn).
TEST(FrameHashes, ReusedHashesEqualFreshOnes)
{
    class FreshLines final : public pc::FrameListener {
    public:
        void on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns) override
        {
            lines += host::frame_hash_line(frame, time_ns, machine.scan_out());
        }
        std::string lines;
    };
    const auto set_mode = [](std::uint8_t mode) {
        REGS regs;
        regs.h.ah = 0, regs.h.al = mode;
        int86(0x10, &regs, &regs);
    };
    for (const bool with_video : {false, true}) {
        SCOPED_TRACE(with_video ? "with a video" : "hashes alone");
        const ScratchDir scratch("orbilo-hashes");
        host::RunOptions options;
        options.frame_hashes_path = (scratch.path() / "h.txt").string();
        if (with_video)
            options.record_path = (scratch.path() / "v.y4m").string();
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        host::Recording recording(options, false);
        FreshLines fresh;
        machine.add_frame_listener(&recording);
        machine.add_frame_listener(&fresh);
        const far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
        machine.write_console("before");
        delay(50);
        set_mode(0x13);
        delay(50);
        screen[321] = 4;
        delay(30);
        outp(0x3C8, 4), outp(0x3C9, 63), outp(0x3C9, 0), outp(0x3C9, 0);
        delay(30);
        outp(0x3D4, 0x0D), outp(0x3D5, 80);
        delay(30);
        set_mode(0x03);
        delay(30);
        machine.write_console("after");
        delay(50);
        machine.remove_frame_listener(&recording);
        recording.finish();
        std::ifstream file(options.frame_hashes_path);
        const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_GT(fresh.lines.size(), 0u);
        EXPECT_EQ(written, fresh.lines);
    }
}

TEST(Y4mWriter, WritesHeaderAndScaledFramesOfOneSize)
{
    std::vector<std::uint8_t> bytes;
    bool finished = false;
    {
        host::Y4mWriter writer(std::make_unique<MemorySink>(bytes, finished), host::FrameRate{60, 2});
        const pc::Picture graphics = test_picture_13h();
        writer.write(graphics, 2);
        writer.write(graphics, 0);

        pc::Picture text = text_picture();
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 720; ++x)
                text.indexes[y * 720 + x] = (x % 9 == 8) ? 63 : 0;  // only the ninth dot column lit
        writer.write(text, 1);
        writer.finish();
    }
    EXPECT_TRUE(finished);
    const std::string header = "YUV4MPEG2 W640 H400 F30:1 Ip A5:6 C420jpeg\n";
    ASSERT_EQ(bytes.size(), header.size() + 3 * (6 + host::VideoFrameBytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);

    const pc::Picture graphics = test_picture_13h();
    const std::uint8_t* first = bytes.data() + header.size();
    EXPECT_EQ(std::string(first, first + 6), "FRAME\n");
    const std::uint8_t* y_plane = first + 6;
    const std::uint8_t* cb_plane = y_plane + 640 * 400;
    const std::uint8_t* cr_plane = cb_plane + 320 * 200;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const pc::DacColor& c = graphics.palette[graphics.indexes[y * 320 + x]];
            // A 13h pixel is a 2 x 2 block of luma, within rounding of the exact formula.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    ASSERT_NEAR(y_plane[(2 * y + dy) * 640 + 2 * x + dx], luma_of(c), 1);
            const double b = pc::dac_level_to_8bit(c.blue), r = pc::dac_level_to_8bit(c.red),
                         g = pc::dac_level_to_8bit(c.green);
            ASSERT_NEAR(cb_plane[y * 320 + x], 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255, 1.0);
            ASSERT_NEAR(cr_plane[y * 320 + x], 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255, 1.0);
        }
    // The repeated frame is the same bytes.
    EXPECT_EQ(std::memcmp(first, first + 6 + host::VideoFrameBytes, 6 + host::VideoFrameBytes), 0);

    // The text screen drops each cell's ninth column: a picture lit only there comes out black.
    const std::uint8_t* text_y = first + 2 * (6 + host::VideoFrameBytes) + 6;
    for (int i = 0; i < 640 * 400; ++i)
        ASSERT_EQ(text_y[i], 16) << "luma " << i;
}

TEST(Y4mWriter, FrameAfterAChangeEqualsAFreshRendering)
{
    // The writer re-renders only what changed since its last frame; each frame must still be
    // what the picture alone gives, in every shape.
    for (const host::VideoShape shape : {host::VgaRasterVideo, host::SquarePixelVideo, host::SmallSquarePixelVideo}) {
        SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height);
        std::vector<std::uint8_t> bytes;
        bool finished = false;
        host::Y4mWriter writer(std::make_unique<MemorySink>(bytes, finished), host::VgaFrameRate, shape);
        const std::size_t header = bytes.size();
        pc::Picture picture = test_picture_13h();
        std::vector<pc::Picture> shown;
        shown.push_back(picture);
        renewed(picture).indexes[150 * 320 + 77] ^= 0x55;  // one pixel in one row
        shown.push_back(picture);
        renewed(picture).palette[picture.indexes[0]].green ^= 0x20;  // the palette, no pixel
        shown.push_back(picture);
        renewed(picture).indexes[199 * 320 + 319] ^= 1;  // the last pixel
        shown.push_back(picture);
        for (const pc::Picture& p : shown)
            writer.write(p, 1);
        writer.finish();
        const std::size_t frame_bytes = shape.frame_bytes();
        ASSERT_EQ(bytes.size(), header + shown.size() * (6 + frame_bytes));
        std::vector<std::uint8_t> fresh(frame_bytes);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            host::render_yuv420(shown[i], shape, fresh.data());
            EXPECT_EQ(std::memcmp(bytes.data() + header + i * (6 + frame_bytes) + 6, fresh.data(), fresh.size()), 0);
        }
    }
}

// A sink that lends its bytes on as a pipe does: it keeps pointers to the caller's memory, at
// most capacity bytes of them, and reads them only when it must: to make room, or looks_read
// bytes each time another thread than the writing one asks what it holds (its reader has gone
// on meanwhile). A slot that the writer changed too soon shows in what it reads.
class LendingSink final : public host::ByteSink {
public:
    LendingSink(std::vector<std::uint8_t>& bytes, std::size_t capacity, std::size_t looks_read)
        : bytes_(bytes), capacity_(capacity), looks_read_(looks_read)
    {
    }
    void write(const std::uint8_t* data, std::size_t size) override
    {
        read(held_);
        bytes_.insert(bytes_.end(), data, data + size);
    }
    void lend(const std::uint8_t* data, std::size_t size) override
    {
        writing_thread_ = std::this_thread::get_id();
        spans_.push_back({data, size});
        held_ += size;
        if (held_ > capacity_)
            read(held_ - capacity_);
    }
    std::size_t held_bytes() const override
    {
        if (std::this_thread::get_id() != writing_thread_)
            read(std::min(looks_read_, held_));
        return held_;
    }
    void finish() override { read(held_); }

private:
    struct Span {
        const std::uint8_t* data;
        std::size_t size;
    };
    void read(std::size_t size) const
    {
        while (size > 0) {
            Span& front = spans_.front();
            const std::size_t part = std::min(size, front.size);
            bytes_.insert(bytes_.end(), front.data, front.data + part);
            front.data += part;
            front.size -= part;
            held_ -= part;
            size -= part;
            if (front.size == 0)
                spans_.pop_front();
        }
    }

    std::vector<std::uint8_t>& bytes_;
    std::size_t capacity_;
    std::size_t looks_read_;
    mutable std::deque<Span> spans_;
    mutable std::size_t held_ = 0;
    std::thread::id writing_thread_;
};

TEST(Y4mWriter, LentFramesStayAsTheyWereUntilTheSinkHasReadThem)
{
    // The stream a lending sink reads equals the one a copying sink takes, whether the sink's
    // reader lags by the 1 MiB of ffmpeg's pipe or by more than the writer's other slots hold.
    struct Case {
        const char* what;
        std::size_t capacity;
        std::size_t looks_read;
    };
    const std::vector<std::int64_t> repeats = {1, 1, 3, 1, 100, 1, 2, 1, 1, 5, 1, 1};
    std::vector<pc::Picture> pictures;
    pc::Picture picture = test_picture_13h();
    for (std::size_t i = 0; i < repeats.size(); ++i) {
        renewed(picture).indexes[(i * 5171) % picture.indexes.size()] ^= 0x5A;
        if (i % 4 == 3)
            picture.palette[i].red ^= 0x21;
        pictures.push_back(i == 6 ? pictures[4] : picture);  // back to an earlier picture once
    }
    std::vector<std::uint8_t> copied;
    bool finished = false;
    {
        host::Y4mWriter writer(std::make_unique<MemorySink>(copied, finished), host::VgaFrameRate);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            writer.write(pictures[i], repeats[i]);
        writer.finish();
    }
    for (const Case& c : {Case{"a pipe of 1 MiB, read only when full", std::size_t{1} << 20, 0},
                          Case{"a reader up to 8 MiB behind", std::size_t{8} << 20, std::size_t{1} << 20}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> lent;
        {
            host::Y4mWriter writer(std::make_unique<LendingSink>(lent, c.capacity, c.looks_read), host::VgaFrameRate);
            for (std::size_t i = 0; i < pictures.size(); ++i)
                writer.write(pictures[i], repeats[i]);
            writer.finish();
        }
        ASSERT_EQ(lent.size(), copied.size());
        EXPECT_TRUE(lent == copied);
    }
}

TEST(Y4mWriter, SquarePixelShapesAreFourThirdsOfWholePixels)
{
    // 960 x 720: a mode 13h pixel 3 wide, 3 or 4 high; 640 x 480: 2 wide, 2 or 3 high.
    struct Case {
        host::VideoShape shape;
        const char* header;
    };
    for (const Case& c : {Case{host::SquarePixelVideo, "YUV4MPEG2 W960 H720 F30:1 Ip A1:1 C420jpeg\n"},
                          Case{host::SmallSquarePixelVideo, "YUV4MPEG2 W640 H480 F30:1 Ip A1:1 C420jpeg\n"}}) {
        SCOPED_TRACE(c.header);
        std::vector<std::uint8_t> bytes;
        bool finished = false;
        const pc::Picture graphics = test_picture_13h();
        {
            host::Y4mWriter writer(std::make_unique<MemorySink>(bytes, finished), host::FrameRate{30, 1}, c.shape);
            writer.write(graphics, 1);
            writer.finish();
        }
        const std::string header = c.header;
        ASSERT_EQ(bytes.size(), header.size() + 6 + c.shape.frame_bytes());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
        const std::uint8_t* y_plane = bytes.data() + header.size() + 6;
        const int columns = c.shape.width / 320;
        for (int y = 0; y < c.shape.height; ++y)
            for (int x = 0; x < c.shape.width; ++x) {
                const int source = (y * 200 / c.shape.height) * 320 + x / columns;
                ASSERT_NEAR(y_plane[y * c.shape.width + x], luma_of(graphics.palette[graphics.indexes[source]]), 1)
                    << "at " << x << "," << y;
            }
    }
}

// The frames are written on a thread of their own: a sink that fails there must still stop the
// recording with its error, from a later write or from finish, and must not see finish.
TEST(Y4mWriter, SinkFailureReachesTheRecording)
{
    class FillingSink final : public host::ByteSink {
    public:
        explicit FillingSink(bool& finished) : finished_(finished) {}
        void write(const std::uint8_t*, std::size_t) override
        {
            if (++writes_ > 3)  // the header and two frames fit
                throw host::HostError("record: cannot write x.y4m: No space left on device");
        }
        void finish() override { finished_ = true; }

    private:
        int writes_ = 0;
        bool& finished_;
    };
    for (const int frames : {2, 3, 200}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        bool finished = false;
        std::string error;
        try {
            host::Y4mWriter writer(std::make_unique<FillingSink>(finished), host::VgaFrameRate);
            pc::Picture picture = test_picture_13h();
            for (int i = 0; i < frames; ++i) {
                renewed(picture).indexes[static_cast<std::size_t>(i) % picture.indexes.size()] ^= 1;
                writer.write(picture, 1);
            }
            writer.finish();
        } catch (const host::HostError& e) {
            error = e.what();
        }
        if (frames == 2) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(finished);
        } else {
            EXPECT_EQ(error, "record: cannot write x.y4m: No space left on device");
            EXPECT_FALSE(finished);
        }
    }
}

// A program that changes the VGA's timing: the frame hashes name each geometry and keep each
// frame's own time, and a recording at --fps keeps one frame size with its frames due by time.
TEST(Recording, FollowsTheVgaRateAcrossModeChanges)
{
    const ScratchDir scratch("orbilo-rates");
    host::RunOptions options;
    options.frame_hashes_path = (scratch.path() / "h.txt").string();
    options.record_path = (scratch.path() / "v.y4m").string();
    options.fps = host::FrameRate{30, 1};
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    host::Recording recording(options, false);
    machine.add_frame_listener(&recording);
    const auto set_mode = [](std::uint8_t mode) {
        REGS regs;
        regs.h.ah = 0, regs.h.al = mode;
        int86(0x10, &regs, &regs);
    };
    set_mode(0x13);
    delay(1000);
    set_mode(0x12);
    delay(2000);
    set_mode(0x13);
    delay(1000);
    machine.remove_frame_listener(&recording);
    recording.finish();

    std::ifstream hashes(options.frame_hashes_path);
    struct Line {
        double time;
        std::string geometry;
    };
    std::vector<Line> lines;
    for (std::string frame, time, geometry, sha; hashes >> frame >> time >> geometry >> sha;)
        lines.push_back({std::stod(time), geometry});
    ASSERT_GT(lines.size(), 200u);
    int at_60 = 0, at_70 = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].geometry != lines[i - 1].geometry)
            continue;  // the frame a mode set cut short
        const double hz = 1.0 / (lines[i].time - lines[i - 1].time);
        if (lines[i].geometry == "16c:640x480@59.94") {
            EXPECT_NEAR(hz / 59.94, 1.0, 0.001) << "line " << i;
            ++at_60;
        } else {
            EXPECT_TRUE(lines[i].geometry == "13h" || lines[i].geometry == "text") << lines[i].geometry;
            EXPECT_NEAR(hz / 70.086, 1.0, 0.001) << "line " << i;
            ++at_70;
        }
    }
    EXPECT_NEAR(at_60, 2 * 59.94, 2);
    EXPECT_NEAR(at_70, 2 * 70.086, 3);

    // One frame size throughout, and as many frames as 30 a second fill from the first sync to a
    // frame after the last.
    std::ifstream video(options.record_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(video)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "YUV4MPEG2 W640 H400 F30:1 Ip A5:6 C420jpeg");
    std::size_t frames = 0;
    for (std::size_t at = bytes.find("FRAME\n"); at != std::string::npos; at = bytes.find("FRAME\n", at + 6 + host::VideoFrameBytes))
        ++frames;
    const double seconds = lines.back().time - lines.front().time + 1 / 70.086;
    EXPECT_NEAR(static_cast<double>(frames), seconds * 30, 1.0);
}

// With the border, every frame is larger by the overscan band, whatever the mode, and the band
// takes the overscan colour of each frame; the picture inside stays the picture.
TEST(Recording, TheBorderBandFollowsTheOverscanColour)
{
    const ScratchDir scratch("orbilo-border");
    host::RunOptions options;
    options.record_path = (scratch.path() / "v.y4m").string();
    options.fps = host::FrameRate{10, 1};
    options.border = true;
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    host::Recording recording(options, false);
    machine.add_frame_listener(&recording);
    const auto set_mode = [](std::uint8_t mode) {
        REGS regs;
        regs.h.ah = 0, regs.h.al = mode;
        int86(0x10, &regs, &regs);
    };
    const auto set_border = [](std::uint8_t colour) {
        inp(0x3DA);
        outp(0x3C0, 0x31);
        outp(0x3C0, colour);
    };
    set_mode(0x13);
    set_border(1);
    delay(500);
    set_border(4);
    delay(500);
    set_mode(0x12);
    set_border(2);
    delay(500);
    machine.remove_frame_listener(&recording);
    recording.finish();

    std::ifstream video(options.record_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(video)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "YUV4MPEG2 W656 H414 F10:1 Ip A5:6 C420jpeg");
    constexpr host::VideoShape shape = host::with_border_band(host::VgaRasterVideo);
    static_assert(shape.band_width == 8 && shape.band_height == 7);
    // Luma of the band's corners and of the picture's first pixel, frame by frame.
    std::vector<int> band, inside;
    for (std::size_t at = bytes.find("FRAME\n"); at != std::string::npos;
         at = bytes.find("FRAME\n", at + 6 + shape.frame_bytes())) {
        const auto luma = [&](int x, int y) { return static_cast<unsigned char>(bytes[at + 6 + y * shape.width + x]); };
        band.push_back(luma(0, 0));
        EXPECT_EQ(luma(0, 0), luma(shape.width - 1, shape.height - 1));
        inside.push_back(luma(shape.band_width, shape.band_height));
    }
    ASSERT_EQ(band.size(), 16u);
    const int blue = 33, red = 60, green = 102, black = 16;
    EXPECT_EQ(band[1], blue);
    EXPECT_EQ(band[4], blue);
    EXPECT_EQ(band[6], red);
    EXPECT_EQ(band[9], red);
    EXPECT_EQ(band[11], green);
    EXPECT_EQ(band[15], green);
    for (int luma : inside)
        EXPECT_EQ(luma, black);
}

}  // namespace

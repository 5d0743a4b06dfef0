// The PCX loader: the run-length rule, the palette, messages, and files that are not what a
// 320 x 200 picture should be.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orbilo/libs.h"
#include "pcx_files.h"

namespace {

using pcx_files::Bytes;
using pcx_files::BlockBytes;
using pcx_files::GuardedPicture;

using PcxLoad = GuardedPicture;
using PcxRecord = MachineTest;

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file of the standard header and the given pixel data, ending there.
Bytes with_header(const Bytes& data) { return concat(pcx_files::standard_header(), data); }

struct RunCase {
    const char* what;
    Bytes data;      // the pixel data after a standard header; the file ends after it
    Bytes expected;  // the first bytes of the block
};

// The file ends after each case's data, so what follows the case's own bytes is the end of the
// file read as 255: runs of 63 pixels of 255.
std::vector<RunCase> run_cases()
{
    std::vector<RunCase> cases = {
        {"C0 37 stores nothing; the next byte is a new pixel", {0xC0, 0x37, 0x05}, {0x05, 0xFF}},
        {"C1 C5 stores one pixel of 197", {0xC1, 0xC5, 0x05}, {0xC5, 0x05, 0xFF}},
        {"BF is one pixel of 191", {0xBF, 0x05}, {0xBF, 0x05, 0xFF}},
    };
    RunCase long_run{"FF 07 stores 63 pixels of 7", {0xFF, 0x07, 0x05}, Bytes(63, 0x07)};
    long_run.expected.insert(long_run.expected.end(), {0x05, 0xFF});
    cases.push_back(long_run);

    // 310 single pixels leave 10 of row 0; FF 01 fills them and the first 53 of row 1.
    RunCase across{"a run fills the end of one row and the start of the next", Bytes(310, 0x20), Bytes(310, 0x20)};
    across.data.insert(across.data.end(), {0xFF, 0x01, 0x05});
    across.expected.insert(across.expected.end(), 63, 0x01);
    across.expected.push_back(0x05);
    cases.push_back(across);
    return cases;
}

TEST_F(PcxLoad, DecodesCountAndPixelBytes)
{
    for (const RunCase& c : run_cases()) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("case.pcx", with_header(c.data));
        ASSERT_EQ(PCX_Load(path.c_str(), &picture, 0), 1);
        const Bytes block = this->block();
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), block.begin()));
        EXPECT_EQ(block[BlockBytes - 1], 0xFF) << "the rest is the end of the file, as 255";
        EXPECT_EQ(guard_bytes_changed(), 0u);
    }
}

// The fixture runs_cross_rows.pcx: a standard header; runs of 63 pixels (FF, value), run k of
// value k x 7 mod 256, so that most runs cross a row end; a last run of 55 (F7) to make 64,000;
// the marker 12; a palette of entries (i, 255 - i, 3i mod 256) but entry 200, which is 255, 128, 3.
TEST_F(PcxLoad, StandardFileFillsTheBlockTheMarkerAndThePalette)
{
    ASSERT_EQ(PCX_Load(ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx", &picture, 0), 1);
    const Bytes block = this->block();
    for (std::uint32_t i = 0; i < 64000; ++i)
        ASSERT_EQ(block[i], static_cast<std::uint8_t>((i / 63) * 7)) << "pixel " << i % 320 << ", " << i / 320;
    EXPECT_EQ(block[64000], 12) << "the byte after the pixel data";
    EXPECT_EQ(guard_bytes_changed(), 0u);

    const pcx_files::Bytes file = pcx_files::read_file(ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx");
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 128, reinterpret_cast<const std::uint8_t*>(&picture.header)));
    EXPECT_EQ(picture.header.width, 319);
    EXPECT_EQ(picture.header.bytes_per_line, 320);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const RGB_color want = i == 200 ? RGB_color{63, 32, 0}
                                        : RGB_color{static_cast<unsigned char>(i >> 2),
                                                    static_cast<unsigned char>((255 - i) >> 2),
                                                    static_cast<unsigned char>(((i * 3) & 255) >> 2)};
        EXPECT_EQ(picture.palette[i].red, want.red);
        EXPECT_EQ(picture.palette[i].green, want.green);
        EXPECT_EQ(picture.palette[i].blue, want.blue);
    }
}

TEST_F(PcxLoad, LoadsThePaletteIntoTheDacOnlyWhenAsked)
{
    const std::string path = ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx";
    SGM(0x13);
    const pc::DacPalette before = machine.vga().dac().colors();
    ASSERT_EQ(PCX_Load(path.c_str(), &picture, 0), 1);
    EXPECT_EQ(picture.palette[200].red, 63) << "the record's palette is filled all the same";
    EXPECT_TRUE(machine.vga().dac().colors() == before);

    ASSERT_EQ(PCX_Load(path.c_str(), &picture, 1), 1);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(machine.vga().dac().colors()[i].red, picture.palette[i].red);
        EXPECT_EQ(machine.vga().dac().colors()[i].green, picture.palette[i].green);
        EXPECT_EQ(machine.vga().dac().colors()[i].blue, picture.palette[i].blue);
    }
}

// A file name is data: conversions in it are printed as they stand.
TEST_F(PcxLoad, NamesAMissingFileAndLeavesTheRecordAlone)
{
    _fmemset(picture.buffer, 0x33, BlockBytes);
    picture.palette[9] = {1, 2, 3};
    std::string expected;
    for (const char* name : {"missing.pcx", "%s%n%d%x.pcx"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        EXPECT_EQ(PCX_Load(path.c_str(), &picture, 1), 0);
        expected += "\nPCX SYSTEM - Couldn't find file: " + path;
        EXPECT_EQ(machine.console().transcript(), expected);
    }
    EXPECT_EQ(picture.palette[9].red, 1);
    const Bytes block = this->block();
    EXPECT_EQ(std::count(block.begin(), block.end(), 0x33), static_cast<long>(BlockBytes));

    const std::string odd = dir.write("%s%n.pcx", with_header({0x07}));
    EXPECT_EQ(PCX_Load(odd.c_str(), &picture, 0), 1) << "a name holding % opens like any other";
    EXPECT_EQ(this->block()[0], 0x07);
}

TEST_F(PcxLoad, ADirectoryIsAFileThatCannotBeOpened)
{
    picture.palette[9] = {1, 2, 3};
    const std::string path = dir.file("");
    EXPECT_EQ(PCX_Load(path.c_str(), &picture, 1), 0);
    EXPECT_EQ(machine.console().transcript(), "\nPCX SYSTEM - Couldn't find file: " + path);
    EXPECT_EQ(picture.palette[9].blue, 3);
    EXPECT_EQ(guard_bytes_changed(), 0u);
}

// Files that are no 320 x 200 picture still load (result 1), with the end of the file read as
// 255, and never write past the block.
TEST_F(PcxLoad, DamagedFilesLoadWithinTheBlock)
{
    const Bytes standard = pcx_files::read_file(ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx");
    std::mt19937 random(8);
    Bytes noise(5000);
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    // 64,000 single pixels, then a run of 63 begun at the block's last byte.
    Bytes past_the_end = with_header(Bytes(64000, 0x01));
    past_the_end.insert(past_the_end.end(), {0xFF, 0x09});
    past_the_end.insert(past_the_end.end(), standard.end() - 768, standard.end());

    struct Case {
        const char* what;
        Bytes file;
        int pixel_0;    // block byte 0, or -1 for any
        int last_byte;  // block byte 64000, or -1 for any
        int red_0;      // palette entry 0's red, or -1 for any
    };
    const std::vector<Case> cases = {
        {"an empty file: every byte is the end of the file", {}, 0xFF, 0xFF, 255},
        {"a header and nothing more", pcx_files::standard_header(), 0xFF, 0xFF, 255},
        {"a file shorter than its palette", with_header({0x11, 0xC3, 0x22}), 0x11, 0xFF, 255},
        {"the standard file cut in half", Bytes(standard.begin(), standard.begin() + 1400), 0x00, 0xFF, -1},
        {"random bytes", noise, -1, -1, -1},
        {"a last run that would reach 62 bytes past the block", past_the_end, 0x01, 0x09, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("damaged.pcx", c.file);
        ASSERT_EQ(PCX_Load(path.c_str(), &picture, 1), 1);
        const Bytes block = this->block();
        if (c.pixel_0 >= 0) {
            EXPECT_EQ(block[0], c.pixel_0);
        }
        if (c.last_byte >= 0) {
            EXPECT_EQ(block[64000], c.last_byte);
        }
        if (c.red_0 >= 0) {
            EXPECT_EQ(picture.palette[0].red, c.red_0);
        }
        EXPECT_EQ(guard_bytes_changed(), 0u);
    }
}

// Where decoding ended against where the palette starts, as pcx_last_load tells it.
TEST_F(PcxLoad, TellsWhereDecodingEndedAndThePaletteStarts)
{
    const Bytes standard = pcx_files::read_file(ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx");
    const Bytes palette(standard.end() - 768, standard.end());
    // 63,999 single pixels and a last run of 2: the run writes byte 64000 and the marker is never read.
    Bytes one_long = with_header(Bytes(63999, 0x01));
    one_long.insert(one_long.end(), {0xC2, 0x05, 12});
    one_long = concat(one_long, palette);
    Bytes no_palette = with_header(Bytes(64001, 0x02));

    struct Case {
        const char* what;
        Bytes file;
        long data_end;       // from the end of the file, as the palette's start is
        int data_complete;
        int last_byte;       // block byte 64000
    };
    const std::vector<Case> cases = {
        {"a standard file: decoding ends at the palette, having read the marker", standard, 768, 1, 12},
        {"a last run one pixel long: decoding ends on the marker", one_long, 769, 1, 0x05},
        {"no palette: the pixel data runs 768 bytes into it", no_palette, 0, 1, 0x02},
        {"cut short: decoding meets the end of the file", Bytes(standard.begin(), standard.begin() + 2000), 0, 0, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("extent.pcx", c.file);
        ASSERT_EQ(PCX_Load(path.c_str(), &picture, 0), 1);
        const long size = static_cast<long>(c.file.size());
        EXPECT_EQ(pcx_last_load.palette_start, size - 768);
        EXPECT_EQ(pcx_last_load.data_end, size - c.data_end);
        EXPECT_EQ(pcx_last_load.data_complete, c.data_complete);
        EXPECT_EQ(this->block()[64000], c.last_byte);
    }
}

// Runs of no pixels never advance the decoder: it reads at most 128,002 bytes of pixel data (every
// pixel as a run of one) and then takes the data as ended, from a file or from an endless stream.
TEST_F(PcxLoad, StopsReadingPixelDataAtTheMostAPictureCanTake)
{
    Bytes zero_runs = pcx_files::standard_header();
    for (int i = 0; i < 100000; ++i)
        zero_runs.insert(zero_runs.end(), {0xC0, 0x33});
    const std::string path = dir.write("zero_runs.pcx", zero_runs);
    ASSERT_EQ(PCX_Load(path.c_str(), &picture, 0), 1);
    EXPECT_EQ(pcx_last_load.data_end, 128 + 128002);
    EXPECT_EQ(pcx_last_load.data_complete, 0);
    const Bytes block = this->block();
    EXPECT_EQ(std::count(block.begin(), block.end(), 0xFF), static_cast<long>(BlockBytes));
    EXPECT_EQ(guard_bytes_changed(), 0u);

    // The same from a FIFO fed endlessly with C0h: the load returns, and the writer sees the end.
    const std::string fifo = dir.file("endless");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    long written = 0;
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const std::vector<std::uint8_t> chunk(4096, 0xC0);
        while (fd >= 0 && write(fd, chunk.data(), chunk.size()) > 0)
            written += static_cast<long>(chunk.size());
        if (fd >= 0)
            close(fd);
    });
    EXPECT_EQ(PCX_Load(fifo.c_str(), &picture, 0), 1);
    writer.join();
    EXPECT_EQ(pcx_last_load.palette_start, -1) << "a FIFO cannot seek to its palette";
    EXPECT_EQ(pcx_last_load.data_complete, 0);
    EXPECT_EQ(picture.palette[255].blue, 0xC0 >> 2) << "the palette is the stream's next 768 bytes";
    EXPECT_GE(written, 128 + 128002 + 768);
    EXPECT_EQ(guard_bytes_changed(), 0u);
}

// PCX_Init failed: the file is still read into the header and palette, and nothing is written
// through the null pointer (the first 64 KB of memory, where it points, stay as they were).
TEST_F(PcxRecord, LoadIntoARecordWithoutABlockStoresNoPixel)
{
    const std::vector<std::uint8_t> low_memory = ram_bytes(0, 0x10000);
    pcx_picture picture{};
    ASSERT_EQ(PCX_Load(ORBILO_SOURCE_DIR "/tests/data/pcx/runs_cross_rows.pcx", &picture, 0), 1);
    EXPECT_EQ(picture.header.manufacturer, 10);
    EXPECT_EQ(picture.palette[200].green, 32);
    ASSERT_EQ(first_ram_change(low_memory), -1) << "the first linear address that changed";
}

TEST_F(PcxRecord, InitReportsAFullHeap)
{
    while (farmalloc(0x8000)) {
    }
    while (farmalloc(16)) {
    }
    pcx_picture picture{};
    picture.buffer = MK_FP<unsigned char>(0x1234, 0);
    EXPECT_EQ(PCX_Init(&picture), 0);
    EXPECT_TRUE(picture.buffer == nullptr);
    EXPECT_EQ(machine.console().transcript(), "\nPCX SYSTEM - Couldn't allocate PCX image buffer");
}

// The heap hands the freed block's segment to the next request: a second delete must leave that
// new owner's block alone, and no later request may be handed the same address again.
TEST_F(PcxRecord, ASecondDeleteFreesNothing)
{
    pcx_picture picture{};
    ASSERT_EQ(PCX_Init(&picture), 1);
    const far_ptr<unsigned char> first = picture.buffer;
    PCX_Delete(&picture);
    EXPECT_TRUE(picture.buffer == nullptr);
    const far_ptr<void> someone_elses = farmalloc(1000);
    ASSERT_TRUE(someone_elses == far_ptr<void>(first)) << "the heap serves the lowest free run first";

    PCX_Delete(&picture);

    EXPECT_EQ(machine.heap().block_bytes(someone_elses), 1000u);
    EXPECT_EQ(machine.heap().bad_releases(), 0u);
    EXPECT_FALSE(farmalloc(1000) == someone_elses);
}

TEST_F(PcxLoad, ShowBufferCopiesThePictureButNotItsLastByte)
{
    SGM(0x13);
    for (std::uint32_t i = 0; i < BlockBytes; ++i)
        picture.buffer[i] = static_cast<std::uint8_t>(i * 13 + i / 320);
    far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    screen[64000] = 0x77;
    machine.start_port_log();
    PCX_Show_Buffer(&picture);
    for (std::uint32_t i = 0; i < 64000; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), static_cast<std::uint8_t>(i * 13 + i / 320)) << i;
    EXPECT_EQ(window(64000), 0x77);
    EXPECT_TRUE(machine.port_log().empty()) << "no colour register, no retrace wait";
}

TEST_F(PcxLoad, CopyToBufferCopiesTheDoubleBuffersSize)
{
    for (std::uint32_t i = 0; i < BlockBytes; ++i)
        picture.buffer[i] = static_cast<std::uint8_t>(1 + i % 251);
    ASSERT_EQ(Create_Double_Buffer(100), 1);
    ASSERT_EQ(double_buffer_size, 16000);
    _fmemset(double_buffer + 32000, 0xEE, 320);  // the spare row
    PCX_Copy_To_Buffer(&picture, double_buffer);
    for (std::uint32_t i = 0; i < 32000; ++i)
        ASSERT_EQ(ram(double_buffer.linear() + i), 1 + i % 251) << i;
    for (std::uint32_t i = 32000; i < 32320; ++i)
        ASSERT_EQ(ram(double_buffer.linear() + i), 0xEE) << i;
}

}  // namespace

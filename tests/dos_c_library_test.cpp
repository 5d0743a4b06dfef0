// The C library of translated DOS programs (orbilo/dos_c.h): printf's conversions on the DOS
// compilers' argument sizes, scanf's stores at those sizes, DOS file names on the host, and the
// program's data segment.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "machine_fixture.h"
#include "scratch_dir.h"
#include "orbilo/dos_c.h"
#include "orbilo/pc_services.h"
#include "vga/vga_timing.h"

namespace {

using DosCLibrary = MachineTest;

// sprintf of a translated program: a 16-bit int arrives widened to the host's int, a 32-bit long
// as the host's int, a far pointer as its 32 bits.
TEST_F(DosCLibrary, PrintfReadsTheDosSizes)
{
    char text[128];
    struct Case {
        const char* what;
        std::string got;
        const char* want;
    };
    auto format = [&](auto... args) {
        dos_library::sprintf(text, args...);
        return std::string(text);
    };
    const Case cases[] = {
        {"%d of an int is its 16 bits", format("%d", 0x1FFFF), "-1"},
        {"%u of an unsigned is its 16 bits", format("%u", 0x12345), "9029"},
        {"%ld of a long is 32 bits", format("%ld", 70000), "70000"},
        {"%lu", format("%lu", 0xFFFFFFFFu), "4294967295"},
        {"%04X and %x", format("%04X %x", 0xBEEF, 0x1A), "BEEF 1a"},
        {"width and precision", format("[%5d|%-4s|%.2f]", 42, "ab", 3.14159), "[   42|ab  |3.14]"},
        {"a width from an argument", format("[%*d]", 4, 7), "[   7]"},
        {"%c and %%", format("%c%%", 'A'), "A%"},
        {"%Fp of a far pointer's bits", format("%Fp", 0xA0001234u), "A000:1234"},
        {"%s of a null", format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"an unknown conversion is kept", format("%q"), "%q"},
        {"a format ending in %", format("50%"), "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST_F(DosCLibrary, AFarStringIsCopiedOutForPrintf)
{
    const far_ptr<char> far_text(0x3000, 0x0010);
    dos_library::_fstrcpy(far_text, "far away");
    char text[32];
    dos_library::sprintf(text, "[%s]", dos_library::far_text_argument(far_text));
    EXPECT_STREQ(text, "[far away]");
}

TEST_F(DosCLibrary, PrintfWritesOnTheConsole)
{
    dos_library::printf("%d apples\n", 3);
    dos_library::puts("and");
    dos_library::putchar('!');
    EXPECT_EQ(machine.console().transcript(), "3 apples\nand\n!");
}

TEST_F(DosCLibrary, LocalsOnTheProgramsStackEndInTheirOrder)
{
    using dos_library::far_object;
    using dos_library::storage;
    std::uint16_t outer_offset = 0;
    {
        const far_object<unsigned char[3]> outer(storage::stack);
        outer_offset = outer.far().offset();
        {
            const far_object<int[2]> inner(storage::stack, {-2, 300});
            EXPECT_EQ(inner.far().segment(), dos_library::DataSegment);
            EXPECT_LT(inner.far().offset(), outer_offset);
            EXPECT_EQ(inner.far().offset() % 2, 0);
            EXPECT_EQ(static_cast<int>(inner[0]), -2);
            EXPECT_EQ(static_cast<int>(inner[1]), 300);
            EXPECT_EQ(sizeof(int[2]) / sizeof(int), 2u);
        }
        // The inner local's room is free again: the next one takes the same place.
        const far_object<int[2]> again(storage::stack);
        EXPECT_LT(again.far().offset(), outer_offset);
    }
    const far_object<unsigned char[3]> next(storage::stack);
    EXPECT_EQ(next.far().offset(), outer_offset);
}

// DOS's memory blocks under both families' names: Borland's -1 for done and the most there is
// for too much; Microsoft's 0 or DOS's error code, the most there is through the pointer.
TEST_F(DosCLibrary, MemoryBlocksUnderBothFamiliesNames)
{
    std::uint16_t segment = 0;
    ASSERT_EQ(dos_library::allocmem(0x100, &segment), -1);
    EXPECT_NE(segment, 0);
    EXPECT_EQ(dos_library::setblock(segment, 0x200), -1);
    // The most there is, as the int it comes in (more than 32767 paragraphs read as negative).
    const auto most = static_cast<std::uint16_t>(dos_library::setblock(segment, 0xFFFF));
    EXPECT_GT(most, 0x200);
    EXPECT_EQ(dos_library::freemem(segment), 0);
    EXPECT_EQ(dos_library::freemem(segment), -1);
    std::uint16_t kept = 0x1234;
    EXPECT_EQ(static_cast<std::uint16_t>(dos_library::allocmem(0xFFFF, &kept)), most);
    EXPECT_EQ(kept, 0x1234);

    std::uint16_t block = 0, largest = 0;
    ASSERT_EQ(dos_library::_dos_allocmem(0x100, &block), 0);
    EXPECT_EQ(dos_library::_dos_setblock(0xFFFF, block, &largest), 8);
    EXPECT_EQ(largest, most);
    EXPECT_EQ(dos_library::_dos_freemem(block), 0);
    EXPECT_EQ(dos_library::_dos_freemem(block), 9);
    EXPECT_EQ(dos_library::_dos_allocmem(0xFFFF, &block), 8);
    EXPECT_EQ(block, largest);

    EXPECT_EQ(dos_library::bdos(0x30, 0, 0) & 0xFF, 5);  // DOS 5
}

// struct tm on the machine's clock: the fields of a moment, mktime carrying fields over into
// the next up, and the texts of asctime, ctime and strftime.
TEST_F(DosCLibrary, TheCalendarCallsCountAsTimeDoes)
{
    const dos_library::time_t moment = 757'382'397;  // 1993-12-31 23:59:57
    const dos_library::tm fields = *dos_library::localtime(&moment);
    EXPECT_EQ(fields.tm_year, 93);
    EXPECT_EQ(fields.tm_mon, 11);
    EXPECT_EQ(fields.tm_mday, 31);
    EXPECT_EQ(fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec, 86'397);
    EXPECT_EQ(fields.tm_wday, 5);
    EXPECT_EQ(fields.tm_yday, 364);
    EXPECT_STREQ(dos_library::ctime(&moment), "Fri Dec 31 23:59:57 1993\n");

    struct Carry {
        const char* what;
        dos_library::tm in;
        dos_library::time_t want;
        const char* text;
    };
    const Carry carries[] = {
        {"day 32 of December", {3, 0, 0, 32, 11, 93, 0, 0, 0}, 757'382'403, "Sat Jan  1 00:00:03 1994\n"},
        {"month -1 of 1994", {0, 0, 12, 25, -1, 94, 0, 0, 0}, 756'820'800, "Sat Dec 25 12:00:00 1993\n"},
        {"90 minutes", {0, 90, 0, 1, 0, 70, 0, 0, 0}, 5'400, "Thu Jan  1 01:30:00 1970\n"},
        {"before 1970", {0, 0, 0, 1, 0, 60, 0, 0, 0}, -1, nullptr},
    };
    for (const Carry& c : carries) {
        SCOPED_TRACE(c.what);
        dos_library::tm in = c.in;
        EXPECT_EQ(dos_library::mktime(&in), c.want);
        if (c.text != nullptr) {
            EXPECT_STREQ(dos_library::asctime(&in), c.text);
        }
    }

    char text[40];
    EXPECT_EQ(dos_library::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %a %Z", &fields), 27);
    EXPECT_STREQ(text, "1993-12-31 23:59:57 Fri GMT");
    EXPECT_EQ(dos_library::difftime(10, 4), 6.0);

    // localtime of time() is the machine's date and time of day.
    const dos_library::time_t now = dos_library::time(nullptr);
    const dos_library::tm today = *dos_library::localtime(&now);
    const DosDateTime machine_now = dos_now();
    EXPECT_EQ(today.tm_year + 1900, machine_now.year);
    EXPECT_EQ(today.tm_mday, machine_now.day);
    EXPECT_EQ(today.tm_wday, machine_now.weekday);
    EXPECT_EQ(today.tm_hour, machine_now.hour);
}

// A buffer the program fills near and copies far (`memset(buf, ...)`, `_fmemcpy(vga, (char far
// *)buf, n)`): its near pointer and its far address reach the same bytes.
TEST_F(DosCLibrary, AKeptBufferIsOneObjectNearAndFar)
{
    using dos_library::far_object;
    using dos_library::storage;
    const far_object<unsigned char[320]> buffer(storage::stack);
    unsigned char* row = buffer.near();
    dos_library::memset(row, 7, 320);
    row[319] = 9;
    EXPECT_EQ(static_cast<int>(buffer.far()[0]), 7);
    EXPECT_EQ(static_cast<int>(buffer[319]), 9);
    buffer.far()[5] = 42;
    EXPECT_EQ(row[5], 42);
    const far_object<char[2][8]> grid(storage::stack);
    grid.far()[8 + 3] = 'x';
    EXPECT_EQ(grid.near()[1][3], 'x');
    // A near pointer into it made far again (a blitter's `(char far *)src`) is its far address.
    EXPECT_EQ(dos_library::far_of_near(row + 17), far_ptr<void>(buffer.far() + 17));
    EXPECT_EQ(dos_library::far_of_near(&grid.near()[1][0]), far_ptr<void>(grid.far() + 8));
    EXPECT_EQ(dos_library::far_of_near(nullptr), far_ptr<void>(nullptr));
}

// sscanf stores each conversion at the size the DOS compilers gave it, and nothing beside it:
// the guard words after each value stay as they were.
TEST(DosScanf, StoresAtTheDosSizes)
{
    struct Guarded {
        std::int16_t value;
        std::int16_t guard;
    };
    Guarded small{0, 0x5A5A};
    std::uint16_t word = 0;
    std::int32_t whole = 0;
    float single = 0;
    double real = 0;
    char text[8] = {};
    std::int16_t at = 0;
    EXPECT_EQ(dos_library::sscanf("70000", "%d", &small.value), 1);
    EXPECT_EQ(small.value, 4464);  // 70000 in 16 bits, as DOS stored it
    EXPECT_EQ(small.guard, 0x5A5A);
    EXPECT_EQ(dos_library::sscanf("ffff 70000", "%x %ld", &word, &whole), 2);
    EXPECT_EQ(word, 0xFFFF);
    EXPECT_EQ(whole, 70000);
    EXPECT_EQ(dos_library::sscanf("2.5 0.125", "%f %lf", &single, &real), 2);
    EXPECT_EQ(single, 2.5f);
    EXPECT_EQ(real, 0.125);
    EXPECT_EQ(dos_library::sscanf("name=ABCDEFGHIJ;", "name=%4s%n", text, &at), 1);
    EXPECT_STREQ(text, "ABCD");
    EXPECT_EQ(at, 9);
    EXPECT_EQ(dos_library::sscanf("[x-y] 7", "[%7[^]]] %*d%n", text, &at), 1);
    EXPECT_STREQ(text, "x-y");
    EXPECT_EQ(at, 7);
}

TEST(DosScanf, CountsWhatItStoredAndTellsEndFromMismatch)
{
    std::int16_t a = -1, b = -1;
    EXPECT_EQ(dos_library::sscanf("", "%d", &a), EOF) << "no input at all";
    EXPECT_EQ(dos_library::sscanf("   ", "%d %d", &a, &b), EOF) << "only blanks";
    EXPECT_EQ(dos_library::sscanf("x 5", "%d", &a), 0) << "a mismatch is not the end";
    EXPECT_EQ(dos_library::sscanf("v 5", "w%d", &a), 0) << "a literal that does not match";
    EXPECT_EQ(dos_library::sscanf("12 z", "%d %d", &a, &b), 1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(dos_library::sscanf("12", "%d %d", &a, &b), 1) << "input ends after one";
}

// A DOS name reaches the host file whatever its case, its drive and its backslashes; a name that
// matches two files differing only in case, or none, is kept as written.
TEST(DosFileNames, FindTheHostFileWhateverTheCase)
{
    ScratchDir scratch("orbilo-dosnames");
    std::filesystem::create_directory(scratch.path() / "data");
    for (const char* name : {"data/pic.raw", "Mixed.Txt", "dup.txt", "DUP.TXT"})
        std::ofstream(scratch.file(name)) << name;
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(::chdir(scratch.path().c_str()), 0);
    struct Case {
        const char* dos;
        const char* host;
    };
    const Case cases[] = {
        {"C:\\DATA\\PIC.RAW", "data/pic.raw"},
        {"\\data\\Pic.Raw", "data/pic.raw"},
        {"c:data/PIC.RAW", "data/pic.raw"},
        {"MIXED.TXT", "Mixed.Txt"},
        {"DUP.TXT", "DUP.TXT"},
        {"Dup.Txt", "Dup.Txt"},
        {"NEW.DAT", "NEW.DAT"},
        {"DATA\\NEW.DAT", "data/NEW.DAT"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_library::host_path_of_dos_name(c.dos), c.host) << c.dos;
    FILE* file = dos_library::fopen("DATA\\PIC.RAW", "rt");
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
        std::fclose(file);
    EXPECT_EQ(dos_library::fopen("", "rb"), nullptr);
    EXPECT_EQ(dos_library::rename("mixed.txt", "C:\\DATA\\M.BAK"), 0);
    EXPECT_EQ(dos_library::access("data\\m.bak", 0), 0);
    EXPECT_EQ(dos_library::remove("DATA\\M.BAK"), 0);
    EXPECT_NE(dos_library::access("data\\m.bak", 0), 0);
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace

// The turn a loop of the program's own takes every 16384 rounds: a retrace poll moves the clock
// itself, so the turn adds no millisecond that would jump over the two-line sync pulse; a loop
// that moves nothing still gets its millisecond, so a handler it waits for runs.
TEST(DosCLibraryLoops, ALoopsOwnTurnKeepsARetracePollAndMovesAStillLoop)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    const auto status = [] { return (dos_library::loop_turn(), dos_library::inportb(0x3DA)); };
    // Half a millisecond before a sync, with the loop's next round the one that takes a turn.
    const std::int64_t synced = machine.frames_synced();
    const pc::Nanoseconds sync_ns = machine.vga().timeline().sync_start_of_frame(synced);
    machine.wait_until(sync_ns - pc::ns_from_us(500));
    dos_library::loop_rounds = 0x3FFF;
    while (!(status() & pc::StatusVerticalRetrace)) {}
    EXPECT_EQ(machine.frames_synced(), synced + 1) << "the next retrace, not the one after";
    EXPECT_LT(machine.now() - sync_ns, pc::ns_from_us(70));

    // A loop that calls nothing that moves the clock gets a millisecond a turn.
    const pc::Nanoseconds still = machine.now();
    for (int round = 0; round < 2 * 0x4000; ++round)
        dos_library::loop_turn();
    EXPECT_GE(machine.now() - still, pc::ns_from_ms(1));
}

// Fuzz target for the PCX loader, differential: any bytes as a file, loaded into a picture whose
// block is followed in the far heap by guard blocks to the end of the next segment, and decoded
// again by the small reference decoder below, written from the format's rule alone. Any
// difference in the 64,001 bytes of the block, the palette, the DAC or what pcx_last_load tells,
// a write outside the block, a write through the null block of a failed PCX_Init, or a leaked
// block aborts the run.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbilo/libs.h"
#include "machine/machine.h"

namespace {

constexpr std::uint32_t BlockBytes = 64001;
constexpr std::uint32_t BlockParagraphBytes = 64016;
constexpr std::uint32_t GuardBytes = 0x20000 - BlockBytes;  // the rest of the block's segment, and the next
constexpr std::uint8_t Guard = 0xA5;

void check(bool fine, const char* what)
{
    if (!fine) {
        std::fprintf(stderr, "pcx_fuzz: %s\n", what);
        std::abort();
    }
}

// What a load of the file should give, from the rule: 128 header bytes; then, while at most
// 64,000 bytes are stored, a byte of C0h or more repeats the next byte (its value - 192) times
// and any other byte is one pixel, the decoder reading no more than 128,002 bytes of pixel data;
// then the last 768 bytes divided by 4, or, in a file too short to seek to them, the bytes after
// the pixel data. Every read past the end (or past the limit) gives 255, and a palette component
// read at the end holds 255.
struct Reference {
    std::array<std::uint8_t, 128> header{};
    std::array<std::uint8_t, BlockBytes> block{};
    std::array<std::uint8_t, 768> palette{};
    long data_end = 0;
    long palette_start = -1;
    bool data_complete = true;

    Reference(const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < header.size(); ++i)
            header[i] = i < size ? data[i] : 255;
        std::size_t at = 128;
        long pixel_reads = 0;
        auto next = [&]() -> int {
            if (pixel_reads == 2 * static_cast<long>(BlockBytes) || at >= size) {
                data_complete = false;
                return 255;
            }
            ++pixel_reads;
            return data[at++];
        };
        std::size_t stored = 0;
        while (stored <= 64000) {
            const int byte = next();
            int repeat = 1;
            int value = byte;
            if (byte >= 0xC0) {
                repeat = byte - 0xC0;
                value = next();
            }
            for (int i = 0; i < repeat; ++i, ++stored)
                if (stored < BlockBytes)
                    block[stored] = static_cast<std::uint8_t>(value);
        }
        at = std::min(at, size);  // a file shorter than its header
        data_end = static_cast<long>(at);
        std::size_t from = at;
        if (size >= 768) {
            palette_start = static_cast<long>(size - 768);
            from = size - 768;
        }
        for (std::size_t i = 0; i < 768; ++i, ++from)
            palette[i] = from < size ? static_cast<std::uint8_t>(data[from] >> 2) : 255;
    }
};

// One machine for the whole run, and the input as an in-memory file that fopen can open by name.
struct Rig {
    Rig() : binding(machine)
    {
        fd = memfd_create("pcx-input", 0);
        if (fd < 0) {
            std::perror("pcx_fuzz: memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
        error_paths();
    }
    void write_input(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("pcx_fuzz: writing the input");
            std::abort();
        }
    }

    // The loader's failures, once a run: a name that does not open and a directory change
    // nothing in the record, and PCX_Init on a full heap reports it and leaves buffer null.
    void error_paths()
    {
        pcx_picture picture{};
        picture.palette[7] = {1, 2, 3};
        check(PCX_Load("/nonexistent/picture.pcx", &picture, 1) == 0, "a missing file loaded");
        check(PCX_Load("/proc/self", &picture, 1) == 0, "a directory loaded");
        check(picture.palette[7].green == 2 && picture.header.manufacturer == 0, "a failed load changed the record");
        std::vector<far_ptr<void>> taken;
        for (far_ptr<void> block; (block = farmalloc(0x8000));)
            taken.push_back(block);
        for (far_ptr<void> block; (block = farmalloc(16));)
            taken.push_back(block);
        check(PCX_Init(&picture) == 0 && picture.buffer == nullptr, "PCX_Init succeeded on a full heap");
        for (far_ptr<void> block : taken)
            farfree(block);
        check(machine.heap().blocks_in_use() == 0, "the full heap's blocks were not all freed");
    }

    pc::Machine machine;
    pc::MachineBinding binding;
    int fd = -1;
    std::string path;
};

// The checks read emulated memory byte by byte; keeping coverage out of them keeps the runs fast
// and the fuzzer's attention on the loader.
[[clang::no_sanitize("coverage")]] void copy_out(const pc::Machine& machine, std::uint32_t linear,
                                                 std::vector<std::uint8_t>& bytes)
{
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        bytes[i] = machine.ram_byte(linear + i);
}

[[clang::no_sanitize("coverage")]] bool all_guard(const std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t byte : bytes)
        if (byte != Guard)
            return false;
    return true;
}

[[clang::no_sanitize("coverage")]] void compare(const pc::Machine& machine, const pcx_picture& picture,
                                                const Reference& want)
{
    const auto* header = reinterpret_cast<const std::uint8_t*>(&picture.header);
    for (std::size_t i = 0; i < want.header.size(); ++i)
        check(header[i] == want.header[i], "the header differs from the file's first 128 bytes");
    static std::vector<std::uint8_t> block(BlockBytes);
    copy_out(machine, picture.buffer.linear(), block);
    for (std::uint32_t i = 0; i < BlockBytes; ++i)
        if (block[i] != want.block[i]) {
            std::fprintf(stderr, "pcx_fuzz: block byte %u is %u, the rule gives %u\n", i, block[i], want.block[i]);
            std::abort();
        }
    const pc::DacPalette& dac = machine.vga().dac().colors();
    for (int i = 0; i < 256; ++i) {
        const RGB_color& got = picture.palette[i];
        const std::uint8_t* rgb = &want.palette[3 * i];
        if (got.red != rgb[0] || got.green != rgb[1] || got.blue != rgb[2]) {
            std::fprintf(stderr, "pcx_fuzz: palette entry %d is %u %u %u, the rule gives %u %u %u\n", i, got.red,
                         got.green, got.blue, rgb[0], rgb[1], rgb[2]);
            std::abort();
        }
        check(dac[i].red == (rgb[0] & 63) && dac[i].green == (rgb[1] & 63) && dac[i].blue == (rgb[2] & 63),
              "the DAC does not hold the palette");
    }
    check(pcx_last_load.data_end == want.data_end, "pcx_last_load.data_end differs from the rule");
    check(pcx_last_load.palette_start == want.palette_start, "pcx_last_load.palette_start differs from the rule");
    check((pcx_last_load.data_complete != 0) == want.data_complete, "pcx_last_load.data_complete differs from the rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    rig.write_input(data, size);
    pc::Machine& machine = rig.machine;

    pcx_picture picture{};
    check(PCX_Init(&picture) == 1, "PCX_Init failed on an empty heap");
    const far_ptr<unsigned char> rest = (far_ptr<unsigned char>)farmalloc(0x10000 - BlockParagraphBytes);
    const far_ptr<unsigned char> next = (far_ptr<unsigned char>)farmalloc(0x10000);
    check(rest.linear() == picture.buffer.linear() + BlockParagraphBytes && next.linear() == picture.buffer.linear() + 0x10000,
          "the guard blocks are not next to the block");
    _fmemset(picture.buffer + BlockBytes, Guard, 0x10000 - BlockBytes);
    _fmemset(next, Guard, 0x10000);

    check(PCX_Load(rig.path.c_str(), &picture, 1) == 1, "an input that opened did not load");
    static std::vector<std::uint8_t> past(GuardBytes);
    copy_out(machine, picture.buffer.linear() + BlockBytes, past);
    check(all_guard(past), "a byte past the block was written");
    compare(machine, picture, Reference(data, size));
    farfree(next);
    farfree(rest);
    PCX_Delete(&picture);
    check(machine.heap().blocks_in_use() == 0, "a block was left allocated");

    // Now and then the same input into a record without a block: nothing may land at 0000:0000.
    if (size % 8 == 0) {
        static std::vector<std::uint8_t> before(0x10000);
        static std::vector<std::uint8_t> after(0x10000);
        copy_out(machine, 0, before);
        pcx_picture empty{};
        check(PCX_Load(rig.path.c_str(), &empty, 0) == 1, "an input that opened did not load");
        copy_out(machine, 0, after);
        check(before == after, "a record without a block had a pixel written");
    }
    return 0;
}

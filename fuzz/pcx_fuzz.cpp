// Fuzz target for the PCX loader: any bytes as a file, loaded into a picture whose block has a
// guarded neighbour in the far heap. A write outside the 64,001-byte block, a write through the
// null block of a failed PCX_Init, or a leaked block aborts the run.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbilo/libs.h"
#include "machine.h"

namespace {

constexpr std::uint32_t BlockBytes = 64001;
constexpr std::uint32_t BlockParagraphBytes = 64016;
constexpr std::uint8_t Guard = 0xA5;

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
    }
    void write_input(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("pcx_fuzz: writing the input");
            std::abort();
        }
    }

    pc::Machine machine;
    pc::MachineBinding binding;
    int fd = -1;
    std::string path;
};

void check(bool fine, const char* what)
{
    if (!fine) {
        std::fprintf(stderr, "pcx_fuzz: %s\n", what);
        std::abort();
    }
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    rig.write_input(data, size);
    pc::Machine& machine = rig.machine;

    pcx_picture picture{};
    check(PCX_Init(&picture) == 1, "PCX_Init failed on an empty heap");
    const far_ptr<unsigned char> guard = (far_ptr<unsigned char>)farmalloc(0x10000 - BlockParagraphBytes);
    check(guard.linear() == picture.buffer.linear() + BlockParagraphBytes, "the guard block is not next to the block");
    _fmemset(picture.buffer + BlockBytes, Guard, 0x10000 - BlockBytes);

    check(PCX_Load(rig.path.c_str(), &picture, 1) == 1, "an input that opened did not load");
    static std::vector<std::uint8_t> past(0x10000 - BlockBytes);
    copy_out(machine, picture.buffer.linear() + BlockBytes, past);
    check(all_guard(past), "a byte past the block was written");
    farfree(guard);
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

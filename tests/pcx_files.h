#pragma once
// What the PCX tests share: a scratch directory, PCX files built byte by byte, and a picture
// record whose pixel block has a guarded neighbour in the far heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "scratch_dir.h"

namespace pcx_files {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t BlockBytes = 64001;
constexpr std::uint32_t BlockParagraphBytes = 64016;  // the block rounded up to whole paragraphs
constexpr std::uint8_t Guard = 0xA5;

inline Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The header of a standard 320 x 200, 256-colour file.
inline Bytes standard_header()
{
    Bytes header(128, 0);
    header[0] = 10;  // manufacturer
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoded
    header[3] = 8;   // bits per pixel
    auto put16 = [&](std::size_t at, std::uint16_t value) {
        header[at] = static_cast<std::uint8_t>(value);
        header[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(8, 319);
    put16(10, 199);
    put16(12, 320);
    put16(14, 200);
    header[65] = 1;  // colour planes
    put16(66, 320);  // bytes per line
    put16(68, 1);    // palette type
    return header;
}

// A machine with a picture record whose block was allocated by PCX_Init, and right behind it in
// the far heap a guard block that reaches the end of the block's 64 KB window: every byte a far
// pointer based on the block could reach, apart from the block itself, is known.
struct GuardedPicture : LibraryTest {
    void SetUp() override
    {
        ASSERT_EQ(PCX_Init(&picture), 1);
        ASSERT_EQ(picture.buffer.offset(), 0);
        guard = (far_ptr<unsigned char>)farmalloc(0x10000 - BlockParagraphBytes);
        ASSERT_EQ(guard.linear(), picture.buffer.linear() + BlockParagraphBytes) << "the guard must follow the block";
        _fmemset(picture.buffer + BlockBytes, Guard, 0x10000 - BlockBytes);
    }
    void TearDown() override
    {
        farfree(guard);
        PCX_Delete(&picture);
    }

    // Offsets of the block's window past the block that no longer hold the guard byte.
    std::uint32_t guard_bytes_changed() const
    {
        std::uint32_t changed = 0;
        for (std::uint32_t offset = BlockBytes; offset < 0x10000; ++offset)
            changed += ram(picture.buffer.linear() + offset) != Guard;
        return changed;
    }
    Bytes block() const { return ram_bytes(picture.buffer.linear(), BlockBytes); }

    ScratchDir dir{"orbilo-pcx"};
    pcx_picture picture{};
    far_ptr<unsigned char> guard;
};

}  // namespace pcx_files

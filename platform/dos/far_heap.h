#pragma once
// The far heap: paragraph-aligned blocks out of conventional memory, as a DOS program's
// farmalloc gets them. A block starts at offset 0 of its own segment, so one block of up to
// 64 KB is reachable through one far pointer. The heap spans the memory that DOS and the program
// leave free on a 640 KB machine, and runs out as that machine does: allocation failures are
// real and return a null pointer.
//
// The bookkeeping is kept on the host side, out of reach of the emulated program, so a stray
// write can never corrupt the heap. Freeing a pointer that is not the start of a block in use
// (one the heap did not hand out, or a block freed already) changes nothing: such calls are
// counted, and noted once a kind (a block not in use, a pointer into one, a pointer outside the
// heap) with the first address of that kind and how often. Freeing null does nothing.

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "machine/machine_log.h"
#include "orbilo/far_ptr.h"

namespace pc {

constexpr std::uint32_t ParagraphBytes = 16;
constexpr std::uint32_t FarHeapMaxBlock = 0x10000;

class FarHeap {
public:
    // A refused release is counted in log.
    FarHeap(std::uint16_t first_segment, std::uint16_t end_segment, MachineLog& log);
    // Every block free again.
    void reset()
    {
        used_.clear();
        bad_releases_ = 0;
        first_bad_ = {};
    }

    // Null when bytes is 0, above 64 KB, or when no free run is large enough.
    far_ptr<void> allocate(std::uint32_t bytes);
    bool release(far_ptr<void> block);
    // DOS's own calls (INT 21h 48h and 4Ah), in paragraphs, to the end of conventional memory:
    // a block of any size, and a block made smaller or larger where it lies.
    far_ptr<void> allocate_paragraphs(std::uint32_t paragraphs);
    enum class Resize : std::uint8_t { done, no_room, not_a_block };
    // On no_room, largest is the most the block could have.
    Resize resize(std::uint16_t segment, std::uint32_t paragraphs, std::uint32_t& largest);

    std::uint32_t bytes_free() const;
    std::uint32_t largest_free_block() const;  // bytes, up to 64 KB
    std::uint32_t largest_free_paragraphs() const;
    std::uint32_t bad_releases() const { return bad_releases_; }
    std::size_t blocks_in_use() const { return used_.size(); }
    std::uint32_t block_bytes(far_ptr<void> block) const;  // 0 if not a live block

private:
    enum class BadRelease : std::uint8_t { not_in_use, inside_block, outside_heap };
    void note_bad_release(far_ptr<void> block);

    struct Block {
        std::uint32_t paragraphs;
        std::uint32_t bytes;  // as requested
    };

    std::uint32_t first_paragraph_;
    std::uint32_t end_paragraph_;
    std::map<std::uint32_t, Block> used_;  // by first paragraph
    std::uint32_t bad_releases_ = 0;
    std::array<std::optional<far_ptr<void>>, 3> first_bad_;  // of each kind of BadRelease
    MachineLog& log_;
};

}  // namespace pc

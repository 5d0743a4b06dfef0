#include "dos/far_heap.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pc {

FarHeap::FarHeap(std::uint16_t first_segment, std::uint16_t end_segment, MachineLog& log)
    : first_paragraph_(first_segment), end_paragraph_(end_segment), log_(log)
{}

far_ptr<void> FarHeap::allocate(std::uint32_t bytes)
{
    if (bytes == 0 || bytes > FarHeapMaxBlock)
        return nullptr;
    const far_ptr<void> block = allocate_paragraphs((bytes + ParagraphBytes - 1) / ParagraphBytes);
    if (block != nullptr)
        used_[block.segment()].bytes = bytes;
    return block;
}

far_ptr<void> FarHeap::allocate_paragraphs(std::uint32_t paragraphs)
{
    if (paragraphs == 0)
        return nullptr;
    std::uint32_t candidate = first_paragraph_;
    for (const auto& [start, used] : used_) {
        if (start - candidate >= paragraphs)
            break;
        candidate = start + used.paragraphs;
    }
    if (end_paragraph_ < candidate || end_paragraph_ - candidate < paragraphs)
        return nullptr;
    used_[candidate] = Block{paragraphs, paragraphs * ParagraphBytes};
    return far_ptr<void>(static_cast<std::uint16_t>(candidate), 0);
}

FarHeap::Resize FarHeap::resize(std::uint16_t segment, std::uint32_t paragraphs, std::uint32_t& largest)
{
    const auto found = used_.find(segment);
    if (found == used_.end())
        return Resize::not_a_block;
    const auto next = std::next(found);
    const std::uint32_t room = (next == used_.end() ? end_paragraph_ : next->first) - segment;
    if (paragraphs > room || paragraphs == 0) {
        largest = room;
        return paragraphs == 0 ? Resize::not_a_block : Resize::no_room;
    }
    found->second = Block{paragraphs, paragraphs * ParagraphBytes};
    return Resize::done;
}

bool FarHeap::release(far_ptr<void> block)
{
    if (block == nullptr)
        return false;  // freeing null does nothing, as in C
    const auto found = block.offset() == 0 ? used_.find(block.segment()) : used_.end();
    if (found == used_.end()) {
        // On DOS this corrupts the heap's chain, and a later allocation may hand out a block
        // that is still in use. Here the heap's books are out of the program's reach: the call
        // is refused, and said so, since it is always a fault of the caller.
        ++bad_releases_;
        note_bad_release(block);
        return false;
    }
    used_.erase(found);
    return true;
}

// One notice a kind of wild free, with the first address of that kind: a program that frees
// wildly in a loop gets one line and a count for it, not a line a call.
void FarHeap::note_bad_release(far_ptr<void> block)
{
    const std::uint32_t linear = block.segment() * ParagraphBytes + block.offset();
    BadRelease kind = BadRelease::outside_heap;
    if (linear >= first_paragraph_ * ParagraphBytes && linear < end_paragraph_ * ParagraphBytes) {
        kind = BadRelease::not_in_use;
        auto after = used_.upper_bound(linear / ParagraphBytes);
        if (after != used_.begin() && linear < (std::prev(after)->first + std::prev(after)->second.paragraphs) * ParagraphBytes)
            kind = BadRelease::inside_block;
    }
    static constexpr const char* Kinds[] = {
        "a block that is not in use (freed twice, or never handed out)",
        "a pointer into a block in use that is not the pointer farmalloc gave",
        "a pointer outside the far heap",
    };
    const auto index = static_cast<std::size_t>(kind);
    if (!first_bad_[index])
        first_bad_[index] = block;
    char said[160];
    std::snprintf(said, sizeof said, "farfree: %s, the first %04X:%04X; nothing was freed", Kinds[index],
                  first_bad_[index]->segment(), first_bad_[index]->offset());
    log_.note(said);
}

std::uint32_t FarHeap::bytes_free() const
{
    std::uint32_t used = 0;
    for (const auto& entry : used_)
        used += entry.second.paragraphs;
    return (end_paragraph_ - first_paragraph_ - used) * ParagraphBytes;
}

std::uint32_t FarHeap::largest_free_block() const
{
    return std::min(largest_free_paragraphs() * ParagraphBytes, FarHeapMaxBlock);
}

std::uint32_t FarHeap::largest_free_paragraphs() const
{
    std::uint32_t largest = 0;
    std::uint32_t candidate = first_paragraph_;
    for (const auto& [start, used] : used_) {
        largest = std::max(largest, start - candidate);
        candidate = start + used.paragraphs;
    }
    return std::max(largest, end_paragraph_ - candidate);
}

std::uint32_t FarHeap::block_bytes(far_ptr<void> block) const
{
    if (block.offset() != 0)
        return 0;
    const auto found = used_.find(block.segment());
    return found == used_.end() ? 0 : found->second.bytes;
}

}  // namespace pc

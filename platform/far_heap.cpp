#include "far_heap.h"

#include <algorithm>

namespace pc {

FarHeap::FarHeap(std::uint16_t first_segment, std::uint16_t end_segment)
    : first_paragraph_(first_segment), end_paragraph_(end_segment)
{}

far_ptr<void> FarHeap::allocate(std::uint32_t bytes)
{
    if (bytes == 0 || bytes > FarHeapMaxBlock)
        return nullptr;
    const std::uint32_t paragraphs = (bytes + ParagraphBytes - 1) / ParagraphBytes;
    std::uint32_t candidate = first_paragraph_;
    for (const auto& [start, length] : used_) {
        if (start - candidate >= paragraphs)
            break;
        candidate = start + length;
    }
    if (end_paragraph_ < candidate || end_paragraph_ - candidate < paragraphs)
        return nullptr;
    used_[candidate] = paragraphs;
    requested_bytes_[candidate] = bytes;
    return far_ptr<void>(static_cast<std::uint16_t>(candidate), 0);
}

bool FarHeap::release(far_ptr<void> block)
{
    const auto found = block.offset() == 0 ? used_.find(block.segment()) : used_.end();
    if (found == used_.end()) {
        ++bad_releases_;
        return false;
    }
    requested_bytes_.erase(found->first);
    used_.erase(found);
    return true;
}

std::uint32_t FarHeap::bytes_free() const
{
    std::uint32_t used = 0;
    for (const auto& entry : used_)
        used += entry.second;
    return (end_paragraph_ - first_paragraph_ - used) * ParagraphBytes;
}

std::uint32_t FarHeap::largest_free_block() const
{
    std::uint32_t largest = 0;
    std::uint32_t candidate = first_paragraph_;
    for (const auto& [start, length] : used_) {
        largest = std::max(largest, start - candidate);
        candidate = start + length;
    }
    largest = std::max(largest, end_paragraph_ - candidate);
    return std::min(largest * ParagraphBytes, FarHeapMaxBlock);
}

std::uint32_t FarHeap::block_bytes(far_ptr<void> block) const
{
    if (block.offset() != 0)
        return 0;
    const auto found = requested_bytes_.find(block.segment());
    return found == requested_bytes_.end() ? 0 : found->second;
}

}  // namespace pc

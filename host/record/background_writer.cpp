#include "background_writer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

namespace host {

namespace {

// How often a caller that waits for a slot the sink still holds looks again, once nothing is
// left to write: the reader frees the bytes in its own time, with nothing to wake the caller.
constexpr auto ReaderLookMs = std::chrono::milliseconds(1);

std::size_t whole_pages(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

}  // namespace

BackgroundWriter::Pages::Pages(std::size_t bytes) : size_(bytes), mapped_(whole_pages(bytes))
{
    void* pages = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(pages);
}

BackgroundWriter::Pages::Pages(Pages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(other.size_), mapped_(other.mapped_)
{
}

BackgroundWriter::Pages::~Pages()
{
    if (data_ != nullptr)
        ::munmap(data_, mapped_);
}

BackgroundWriter::BackgroundWriter(ByteSink& sink, std::size_t block_bytes, std::size_t slots) : sink_(sink)
{
    slots = std::max<std::size_t>(slots, 2);
    slots_.reserve(slots);
    for (std::size_t i = 0; i < slots; ++i)
        slots_.emplace_back(block_bytes);
    slot_ends_.assign(slots, 0);
    thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWriter::throw_if_failed()
{
    if (failure_)
        std::rethrow_exception(failure_);
}

bool BackgroundWriter::slot_free(std::size_t slot) const
{
    return slot_ends_[slot] <= released_ &&
           std::none_of(queue_.begin(), queue_.end(), [slot](const Job& job) { return job.slot == slot; });
}

void BackgroundWriter::note_released(std::size_t held)
{
    // The sink holds the latest bytes of the stream, so everything before them is released.
    if (sent_ > held)
        released_ = std::max<std::uint64_t>(released_, sent_ - held);
}

BackgroundWriter::Block BackgroundWriter::next_block()
{
    std::unique_lock lock(mutex_);
    const std::size_t slot = next_slot_;
    next_slot_ = (next_slot_ + 1) % slots_.size();
    awaited_slot_ = slot;
    while (!failure_ && !slot_free(slot)) {
        if (!queue_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // The thread is idle (a job stays queued while it is written), so the sink is ours to ask.
        note_released(sink_.held_bytes());
        if (!slot_free(slot))
            changed_.wait_for(lock, ReaderLookMs);
    }
    awaited_slot_.reset();
    throw_if_failed();
    return {slot, slots_[slot].data()};
}

void BackgroundWriter::submit(std::size_t slot, std::size_t bytes, std::int64_t repeats)
{
    {
        std::lock_guard lock(mutex_);
        throw_if_failed();
        if (slot < slots_.size() && repeats > 0)
            queue_.push_back({slot, std::min(bytes, slots_[slot].size()), repeats});
    }
    changed_.notify_all();
}

void BackgroundWriter::drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || queue_.empty(); });
    throw_if_failed();
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const Job job = queue_.front();
        lock.unlock();
        std::exception_ptr failure;
        for (std::int64_t i = 0; i < job.repeats; ++i) {
            std::size_t held = 0;
            try {
                sink_.lend(slots_[job.slot].data(), job.bytes);
                held = sink_.held_bytes();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                break;
            // Each write releases what the reader has taken meanwhile: a waiting caller may go on.
            lock.lock();
            sent_ += job.bytes;
            slot_ends_[job.slot] = sent_;
            note_released(held);
            const bool wake = awaited_slot_ && slot_free(*awaited_slot_);
            lock.unlock();
            if (wake)
                changed_.notify_all();
        }
        lock.lock();
        queue_.erase(queue_.begin());
        if (failure) {
            failure_ = failure;
            queue_.clear();
        }
        if (failure_ || queue_.empty() || (awaited_slot_ && slot_free(*awaited_slot_)))
            changed_.notify_all();
        if (failure_)
            return;
    }
}

}  // namespace host

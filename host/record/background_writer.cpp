#include "background_writer.h"

#include <algorithm>

namespace host {

BackgroundWriter::BackgroundWriter(ByteSink& sink, std::size_t block_bytes, std::size_t slots)
    : sink_(sink), slots_(std::max<std::size_t>(slots, 2), std::vector<std::uint8_t>(block_bytes))
{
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

BackgroundWriter::Block BackgroundWriter::next_block()
{
    std::unique_lock lock(mutex_);
    const std::size_t slot = next_slot_;
    next_slot_ = (next_slot_ + 1) % slots_.size();
    // Free once it is neither queued nor being written.
    changed_.wait(lock, [this, slot] {
        return failure_ || std::none_of(queue_.begin(), queue_.end(), [slot](const Job& job) { return job.slot == slot; });
    });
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
        try {
            for (std::int64_t i = 0; i < job.repeats; ++i)
                sink_.write(slots_[job.slot].data(), job.bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        queue_.erase(queue_.begin());
        if (failure) {
            failure_ = failure;
            queue_.clear();
        }
        changed_.notify_all();
        if (failure_)
            return;
    }
}

}  // namespace host

#include "audio_hashes.h"

#include <cinttypes>
#include <algorithm>
#include <cstdio>

#include "sha256.h"

namespace host {

namespace {

constexpr std::size_t FlushBytes = 64 * 1024;

}  // namespace

void AudioHashFile::frame(std::int64_t frame, pc::Nanoseconds time_ns, std::int64_t first_sample)
{
    if (frames_.empty()) {
        pending_.clear();
        pending_first_ = first_sample;
    }
    frames_.push_back({frame, time_ns, first_sample});
}

void AudioHashFile::write(const std::int16_t* samples, std::size_t count)
{
    const std::size_t at = pending_.size();
    pending_.resize(at + 2 * count);
    append_little_endian(samples, count, pending_.data() + at);
    // A frame is whole once the next one's first sample has come.
    while (frames_.size() >= 2) {
        const auto end = static_cast<std::size_t>(frames_[1].first_sample - pending_first_);
        if (2 * end > pending_.size())
            break;
        write_line(frames_.front(), end);
        frames_.erase(frames_.begin());
    }
}

void AudioHashFile::write_line(const Frame& frame, std::size_t count)
{
    const std::string sha = sha256_hex(pending_.data(), 2 * count);
    char head[96];
    std::snprintf(head, sizeof head, "%" PRId64 " %" PRId64 ".%09" PRId64 " %" PRId64 " %zu ", frame.number,
                  frame.time_ns / 1'000'000'000, frame.time_ns % 1'000'000'000, frame.first_sample, count);
    lines_ += head + sha + "\n";
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * count));
    pending_first_ += static_cast<std::int64_t>(count);
    if (lines_.size() >= FlushBytes) {
        sink_->write(reinterpret_cast<const std::uint8_t*>(lines_.data()), lines_.size());
        lines_.clear();
    }
}

void AudioHashFile::finish()
{
    while (!frames_.empty()) {
        const std::size_t end = frames_.size() >= 2 ? static_cast<std::size_t>(frames_[1].first_sample - pending_first_)
                                                    : pending_.size() / 2;
        write_line(frames_.front(), std::min(end, pending_.size() / 2));
        frames_.erase(frames_.begin());
    }
    sink_->write(reinterpret_cast<const std::uint8_t*>(lines_.data()), lines_.size());
    lines_.clear();
    sink_->finish();
}

}  // namespace host

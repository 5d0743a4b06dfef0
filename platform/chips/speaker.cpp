#include "chips/speaker.h"

#include <algorithm>
#include <limits>

namespace pc {

namespace {

constexpr std::uint64_t FreeReader = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void Speaker::reset(Nanoseconds now_ns)
{
    state_ = SpeakerState{};
    follow_counter(now_ns);
}

void Speaker::follow_counter(Nanoseconds now_ns)
{
    state_.counter = pit_.counter(Pit::SpeakerCounter);
    note_change(now_ns);
}

void Speaker::write_port_b(std::uint8_t value, Nanoseconds now_ns)
{
    const bool data = (value & PortBSpeakerDataBit) != 0;
    if (pit_.counter(Pit::SpeakerCounter).gate() == state_.counter.gate() && data == state_.data)
        return;  // a key acknowledge, say: nothing of the speaker's changes
    state_.data = data;
    follow_counter(now_ns);
}

void Speaker::note_change(Nanoseconds now_ns)
{
    state_.from_ns = now_ns;
    if (readers_.empty())
        return;
    // Writes at one moment (a control byte and its count) make one state: no reader has taken
    // the moment yet, since readers only take what lies before the present.
    if (!log_.empty() && log_.back().from_ns == now_ns) {
        log_.back() = state_;
        return;
    }
    log_.push_back(state_);
    ++newest_;
    trim();
}

Speaker::Reader Speaker::add_reader()
{
    if (std::none_of(readers_.begin(), readers_.end(), [](std::uint64_t r) { return r != FreeReader; })) {
        log_.assign(1, state_);
        log_begin_ = 0;
        oldest_ = newest_;
    }
    const auto free = std::find(readers_.begin(), readers_.end(), FreeReader);
    if (free != readers_.end()) {
        *free = newest_;
        return static_cast<Reader>(free - readers_.begin());
    }
    readers_.push_back(newest_);
    return static_cast<Reader>(readers_.size() - 1);
}

void Speaker::remove_reader(Reader reader)
{
    readers_[static_cast<std::size_t>(reader)] = FreeReader;
    while (!readers_.empty() && readers_.back() == FreeReader)
        readers_.pop_back();
    if (readers_.empty()) {
        log_.clear();
        log_begin_ = 0;
    } else {
        trim();
    }
}

const SpeakerState& Speaker::state(std::uint64_t number) const
{
    return log_[log_begin_ + static_cast<std::size_t>(number - oldest_)];
}

void Speaker::release(Reader reader, std::uint64_t number)
{
    readers_[static_cast<std::size_t>(reader)] = std::min(number, newest_);
    trim();
}

void Speaker::trim()
{
    const std::uint64_t needed = *std::min_element(readers_.begin(), readers_.end());
    while (oldest_ < needed && oldest_ < newest_) {
        ++log_begin_;
        ++oldest_;
    }
    // The states no reader needs go once they are half of the log.
    if (log_begin_ > 64 && 2 * log_begin_ > log_.size()) {
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(log_begin_));
        log_begin_ = 0;
    }
}

}  // namespace pc

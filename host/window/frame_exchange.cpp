#include "frame_exchange.h"

#include <cstdio>
#include <utility>

namespace host {

void FrameExchange::publish(const pc::Machine& machine)
{
    ExchangedFrame& slot = slots_[filling_];
    machine.vga().scan_out(slot.picture);
    slot.has_hidden_page = want_hidden_page_ && slot.picture.kind == pc::PictureKind::mode_z;
    if (slot.has_hidden_page)
        machine.vga().scan_out_page(other_page_start(machine.vga().latched_start_address()), slot.hidden_page);

    // Only this thread writes slots, and only the one it fills, so the last frame published can
    // be read here while the window may be showing it.
    int previous = 0;
    {
        std::lock_guard lock(mutex_);
        previous = fresh_ ? ready_ : showing_;
    }
    const ExchangedFrame& last = slots_[previous];
    // The hidden page is made of the same display memory and registers: one serial covers both.
    const bool unchanged =
        published_ > 0 && slot.picture.serial == last.picture.serial && slot.has_hidden_page == last.has_hidden_page;
    slot.content = unchanged ? last.content : ++contents_;

    std::lock_guard lock(mutex_);
    slot.serial = ++published_;
    std::swap(filling_, ready_);
    fresh_ = true;
}

const ExchangedFrame& FrameExchange::latest()
{
    std::lock_guard lock(mutex_);
    if (fresh_) {
        std::swap(showing_, ready_);
        fresh_ = false;
    }
    return slots_[showing_];
}

std::uint64_t FrameExchange::published() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

void PresentationStats::host_frame(std::uint64_t serial)
{
    if (serial == 0)
        return;
    if (serial == last_serial_)
        ++repeats_;
    else
        ++shown_;
    last_serial_ = serial;
}

std::string PresentationStats::summary(std::uint64_t published, double host_hz) const
{
    char line[200];
    std::snprintf(line, sizeof line,
                  "frames: %llu emulated, %llu shown, %llu shown twice, %llu never shown (host display %.2f Hz)",
                  static_cast<unsigned long long>(published), static_cast<unsigned long long>(shown_),
                  static_cast<unsigned long long>(repeats_), static_cast<unsigned long long>(never_shown(published)),
                  host_hz);
    return line;
}

}  // namespace host

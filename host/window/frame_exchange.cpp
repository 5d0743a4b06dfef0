#include "frame_exchange.h"

#include <cstdio>
#include <utility>

namespace host {

void FrameExchange::publish(const pc::Machine& machine)
{
    ExchangedFrame& slot = slots_[filling_];
    machine.vga().scan_out(slot.picture);
    const pc::Vga& vga = machine.vga();
    const bool side_view = want_hidden_page_;
    slot.has_hidden_page = side_view && slot.picture.kind == pc::PictureKind::mode_z;
    if (slot.has_hidden_page)
        vga.scan_out_page(other_page_start(vga.latched_start_address()), slot.hidden_page);
    slot.has_report = side_view;
    if (side_view) {
        slot.report = pc::vga_report(vga, slot.picture, vga.frame(), machine.now());
        slot.planes.resize(4 * pc::VgaPlaneBytes);
        if (!slot.has_hidden_page)
            for (unsigned plane = 0; plane < 4; ++plane)
                for (std::uint32_t offset = 0; offset < pc::VgaPlaneBytes; ++offset)
                    slot.planes[plane * pc::VgaPlaneBytes + offset] =
                        vga.plane_byte(plane, static_cast<std::uint16_t>(offset));
    }

    // Only this thread writes slots, and only the one it fills, so the last frame published can
    // be read here while the window may be showing it.
    int previous = 0;
    {
        std::lock_guard lock(mutex_);
        previous = fresh_ ? ready_ : showing_;
    }
    const ExchangedFrame& last = slots_[previous];
    // The hidden page is made of the same display memory and registers: one serial covers both.
    // The side view's time and frame move on with every frame.
    const bool unchanged = published_ > 0 && !side_view && slot.picture.serial == last.picture.serial &&
                           slot.has_hidden_page == last.has_hidden_page && !last.has_report;
    slot.content = unchanged ? last.content : ++contents_;

    std::lock_guard lock(mutex_);
    slot.serial = ++published_;
    std::swap(filling_, ready_);
    fresh_ = true;
}

const ExchangedFrame& FrameExchange::latest()
{
    std::lock_guard lock(mutex_);
    // Without this check, a second call with nothing new would swap an older frame back in.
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
    // Serials 1, 1, 3 leave shown_ at 2 and repeats_ at 1, so never_shown(3) is 1.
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

#pragma once
// The hand-over of emulated frames from the thread that runs the program to the thread that
// shows them.
//
// At each vertical sync the program's thread scans the VGA out into a free slot and makes it the
// latest complete frame; at each vsync of the host's display the window takes the latest. Three
// slots (one being filled, the latest, one being shown) mean neither side waits for the other
// longer than the swap of two indexes, and no frame is ever shown half written. Frames the host
// had no vsync for are skipped; a host vsync with no new frame shows the previous one again.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "machine/machine.h"
#include "vga/picture.h"
#include "vga/vga_report.h"

namespace host {

struct ExchangedFrame {
    pc::Picture picture;
    pc::Picture hidden_page;  // mode Z, when asked for: the page at the other start address
    bool has_hidden_page = false;
    // With the side view asked for: the VGA's state, and outside mode Z the four planes (plane p's
    // byte at offset o at planes[p * 65536 + o]).
    bool has_report = false;
    pc::VgaReport report;
    std::vector<std::uint8_t> planes;
    std::uint64_t serial = 0;   // 1, 2, 3... in the order published; 0: nothing yet
    std::uint64_t content = 0;  // changes only when what is shown changes, so the window can skip redrawing
};

class FrameExchange final : public pc::FrameListener {
public:
    void on_frame(const pc::Machine& machine, std::int64_t, pc::Nanoseconds) override { publish(machine); }

    // Program thread: scans out the machine as it is now and makes that the latest frame.
    void publish(const pc::Machine& machine);
    // Window thread: the latest complete frame, which stays as it is until the next call.
    const ExchangedFrame& latest();
    // Either thread: whether publish also scans out the page that is not shown, the planes and
    // the VGA's state (for the side view).
    void want_hidden_page(bool wanted) { want_hidden_page_ = wanted; }
    std::uint64_t published() const;

private:
    std::array<ExchangedFrame, 3> slots_;
    mutable std::mutex mutex_;
    int filling_ = 0;  // owned by the program thread
    int ready_ = 1;
    int showing_ = 2;  // owned by the window thread
    bool fresh_ = false;
    std::uint64_t published_ = 0;
    std::uint64_t contents_ = 0;  // owned by the program thread
    std::atomic<bool> want_hidden_page_{false};
};

// The mode Z page that the one on screen alternates with: the two pages sit half a plane apart.
constexpr std::uint16_t other_page_start(std::uint16_t shown_start) { return shown_start ^ 0x8000; }

// What the window made of the emulated frames, for --stats.
class PresentationStats {
public:
    // A host frame showed the frame with this serial.
    void host_frame(std::uint64_t serial);

    std::uint64_t shown() const { return shown_; }
    std::uint64_t shown_twice() const { return repeats_; }
    // Of the frames published, those no host frame showed.
    std::uint64_t never_shown(std::uint64_t published) const { return published > shown_ ? published - shown_ : 0; }
    std::string summary(std::uint64_t published, double host_hz) const;

private:
    std::uint64_t last_serial_ = 0;
    std::uint64_t shown_ = 0;
    std::uint64_t repeats_ = 0;
};

}  // namespace host

#pragma once
// The speaker heard on the page (page_sound.js plays it through Web Audio). At each vertical sync,
// once the frame is due on the host's clock, the speaker's samples up to that emulated moment go
// to the page at the rate its audio runs at. The page asks for none (rate 0) until the user has
// done something on it, as browsers require, and none while it is muted: the speaker then keeps
// no log and nothing is made.

#include <cstdint>
#include <memory>
#include <vector>

#include "chips/speaker_audio.h"
#include "machine/machine.h"

namespace host {

class PageSound final : public pc::FrameListener {
public:
    explicit PageSound(pc::Machine& machine) : machine_(machine) {}
    void on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns) override;

private:
    pc::Machine& machine_;
    int rate_hz_ = 0;
    std::unique_ptr<pc::SpeakerAudio> audio_;
    std::vector<std::int16_t> samples_;
};

}  // namespace host

#include "page_sound.h"

#include <emscripten.h>

namespace host {

namespace {

// The rate the page's audio runs at, or 0 while it wants no sound.
EM_JS(int, js_sound_rate, (), {
    return Module.orbiloPage && Module.orbiloPage.soundRate ? Module.orbiloPage.soundRate() : 0;
});
// The samples go to the page, which copies them at once.
EM_JS(void, js_play_sound, (const std::int16_t* samples, int count), {
    if (Module.orbiloPage && Module.orbiloPage.playSound)
        Module.orbiloPage.playSound(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});

}  // namespace

void PageSound::on_frame(const pc::Machine&, std::int64_t, pc::Nanoseconds time_ns)
{
    const int rate_hz = js_sound_rate();
    if (rate_hz <= 0) {
        audio_.reset();
        return;
    }
    if (!audio_ || rate_hz != rate_hz_) {
        rate_hz_ = rate_hz;
        audio_ = std::make_unique<pc::SpeakerAudio>(machine_.speaker(), time_ns, std::int64_t{rate_hz} * 1000);
    }
    samples_.clear();
    audio_->render(time_ns, samples_);
    if (!samples_.empty())
        js_play_sound(samples_.data(), static_cast<int>(samples_.size()));
}

}  // namespace host

#pragma once
// The speaker heard in the window, through SDL's audio.
//
// At each vertical sync, on the program's thread, the speaker's samples up to that emulated
// moment go into a ring that SDL's audio thread plays from. The emulated clock leads: the samples
// are made at the device's rate divided by the clock's speed, so at 2x the sound plays an octave
// up and at 1/2 an octave down (band-limited at either, since the samples are made at the rate
// they play at). The rate is also nudged by up to 0.2% to keep the ring near its target of a
// device buffer and two frames, so the latency neither grows nor runs out however long the run
// (the host's clock and the sound card's are never quite the same). When the ring runs dry (the
// clock paused, the program ended, a host that fell behind) or the sound is muted, the output
// fades out over a few milliseconds instead of stopping in a click, and fades in again after.
//
// The device is opened paused and started at the speaker's first sound, so a program that makes
// none costs nothing beyond the device's opening. With no device to open (a server, CI), the run
// goes on silent and says so once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL_audio.h>

#include "chips/speaker_audio.h"
#include "machine/machine.h"

namespace host {

class WindowSound final : public pc::FrameListener {
public:
    // On the window's thread. muted: no device is opened until the sound is turned on.
    WindowSound(pc::Machine& machine, std::string program_name, bool muted);
    ~WindowSound() override;
    WindowSound(const WindowSound&) = delete;
    WindowSound& operator=(const WindowSound&) = delete;

    // On the program's thread, at each vertical sync.
    void on_frame(const pc::Machine& machine, std::int64_t frame, pc::Nanoseconds time_ns) override;

    // On the window's thread: the clock stands (a pause) or the program has ended, and the sound
    // fades out; and the mute key. toggle_mute returns the notice for the title.
    void set_held(bool held) { held_ = held; }
    std::string toggle_mute();
    bool muted() const { return muted_; }

private:
    static void play(void* self, Uint8* stream, int bytes);
    void fill(std::int16_t* out, int count);
    bool open_device();
    std::size_t queued() const { return written_.load() - read_.load(); }

    pc::Machine& machine_;
    std::string name_;
    bool audio_started_ = false;  // SDL's audio subsystem
    bool device_tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    int device_hz_ = 0;
    std::size_t target_ = 0;  // samples the ring is kept at
    std::atomic<bool> device_ready_{false};
    std::atomic<bool> muted_{false};
    std::atomic<bool> held_{false};

    // The program's thread's.
    std::unique_ptr<pc::SpeakerAudio> audio_;
    std::vector<std::int16_t> rendered_;
    bool playing_ = false;  // the device has been started

    // One writer (the program's thread), one reader (SDL's audio thread).
    std::vector<std::int16_t> ring_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};

    // SDL's audio thread's: the last sample played and the fade's gain, in 1/32768.
    std::int32_t last_ = 0;
    std::int32_t gain_ = 0;
};

}  // namespace host

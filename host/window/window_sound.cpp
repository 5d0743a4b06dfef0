#include "window_sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <optional>

namespace host {

namespace {

constexpr std::size_t RingSamples = 1 << 15;  // 0.68 s at 48 kHz: far beyond the target
constexpr int DeviceBufferSamples = 512;
constexpr int FramesAhead = 2;
constexpr double VgaFramesPerSecond = 70.086;
constexpr double MostNudge = 0.002;        // of the rate, to hold the ring at its target
constexpr std::int32_t FullGain = 1 << 15;
constexpr std::int32_t FadeStep = FullGain / 240;  // 5 ms at 48 kHz

// Standard error off for its scope: the sound libraries under SDL print their own lines when no
// device is there, and the run says that in one line of its own.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStandardError()
    {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

WindowSound::WindowSound(pc::Machine& machine, std::string program_name, bool muted)
    : machine_(machine), name_(std::move(program_name)), ring_(RingSamples)
{
    muted_ = muted;
    if (!muted)
        open_device();
}

WindowSound::~WindowSound()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (audio_started_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WindowSound::open_device()
{
    if (device_tried_)
        return device_ != 0;
    device_tried_ = true;
    std::optional<QuietStandardError> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        std::fprintf(stderr, "%s: no sound: no audio device (%s); the run goes on silent\n", name_.c_str(),
                     SDL_GetError());
        return false;
    }
    audio_started_ = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(pc::AudioSampleRateHz);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = DeviceBufferSamples;
    want.callback = &WindowSound::play;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    quiet.reset();
    if (device_ == 0) {
        std::fprintf(stderr, "%s: no sound: no audio device (%s); the run goes on silent\n", name_.c_str(),
                     SDL_GetError());
        return false;
    }
    device_hz_ = have.freq;
    target_ = static_cast<std::size_t>(have.samples) +
              static_cast<std::size_t>(FramesAhead * have.freq / VgaFramesPerSecond);
    device_ready_ = true;
    return true;
}

std::string WindowSound::toggle_mute()
{
    if (muted_) {
        if (!open_device())
            return "no sound: no audio device";
        muted_ = false;
        return "sound on";
    }
    muted_ = true;
    return "sound off";
}

void WindowSound::on_frame(const pc::Machine&, std::int64_t, pc::Nanoseconds time_ns)
{
    if (muted_ || !device_ready_) {
        audio_.reset();  // no reader: the speaker keeps no log, and nothing is made
        return;
    }
    // The rate at which the samples play, in emulated time: the device's, over the clock's speed,
    // nudged to hold the ring at its target.
    const double fill = playing_ ? static_cast<double>(queued()) : static_cast<double>(target_);
    const double error = std::clamp((fill - static_cast<double>(target_)) / static_cast<double>(target_), -1.0, 1.0);
    const auto rate_mhz = static_cast<std::int64_t>(
        std::llround(device_hz_ * 1000.0 / machine_.speed() * (1.0 - MostNudge * error)));
    if (!audio_)
        audio_ = std::make_unique<pc::SpeakerAudio>(machine_.speaker(), time_ns, rate_mhz);
    else
        audio_->set_rate(rate_mhz);
    rendered_.clear();
    audio_->render(time_ns, rendered_);
    if (!playing_) {
        // Silence until the first sound: the device stays paused and the ring empty.
        if (std::all_of(rendered_.begin(), rendered_.end(), [](std::int16_t s) { return s == 0; }))
            return;
        playing_ = true;
        // A cushion of silence ahead of the sound, which the ring is then held at.
        const std::size_t at = written_.load();
        for (std::size_t i = 0; i < target_; ++i)
            ring_[(at + i) % RingSamples] = 0;
        written_.store(at + target_);
        SDL_PauseAudioDevice(device_, 0);
    }
    // A ring that is nearly full (a device that stopped taking samples) drops the newest.
    const std::size_t room = RingSamples - queued();
    const std::size_t count = std::min(rendered_.size(), room > 0 ? room - 1 : 0);
    const std::size_t at = written_.load();
    for (std::size_t i = 0; i < count; ++i)
        ring_[(at + i) % RingSamples] = rendered_[i];
    written_.store(at + count);
}

void WindowSound::play(void* self, Uint8* stream, int bytes)
{
    static_cast<WindowSound*>(self)->fill(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

void WindowSound::fill(std::int16_t* out, int count)
{
    const bool muted = muted_;
    const bool held = held_;
    std::size_t read = read_.load();
    const std::size_t written = written_.load();
    if (muted)
        read = written;  // what waited is not played later
    for (int i = 0; i < count; ++i) {
        const bool have = !muted && !held && read != written;
        if (have)
            last_ = ring_[read++ % RingSamples];
        gain_ = have ? std::min(gain_ + FadeStep, FullGain) : std::max(gain_ - FadeStep, 0);
        out[i] = static_cast<std::int16_t>(last_ * gain_ / FullGain);
    }
    read_.store(read);
}

}  // namespace host

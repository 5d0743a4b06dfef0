#pragma once
// The speaker's sound: its level as a function of emulated time (speaker.h) turned into 16-bit
// samples at a fixed rate, 48 kHz for everything a run records.
//
// Each change of the level is a step, band-limited before it is sampled: the step's sampled
// shape is the integral of a Blackman-windowed sinc that passes up to about 18 kHz and stops
// above 22 kHz (16 samples each side of the step, 128 phases a sample), so a high tone's
// harmonics do not fold back as lower ones. A wave whose fundamental is beyond half the sample
// rate is heard as what it is band-limited to, its mean level. A one-pole high pass at 10 Hz
// stands for the cone, which cannot hold a level: a speaker left on falls silent, as on the PC.
//
// Everything is integer arithmetic on emulated time, and the step's table is worked out with
// basic operations alone, so the samples are the same on every host and in the page. A sample
// is final once the emulated time it depends on has passed: 16 samples after its own moment.
// While the level does not change, rendering appends zeros and touches nothing else.

#include <cstdint>
#include <vector>

#include "chips/speaker.h"

namespace pc {

constexpr std::int64_t AudioSampleRateHz = 48'000;
constexpr std::int64_t MilliHzPerHz = 1000;
constexpr int SpeakerAmplitude = 10'000;  // the sample value of the speaker's full swing

class SpeakerAudio {
public:
    // Samples from start_ns on, sample n at start_ns + n / rate. The rate is in millihertz, so
    // that a front end may play the sound slower or faster than the emulated clock.
    SpeakerAudio(Speaker& speaker, Nanoseconds start_ns, std::int64_t rate_mhz = AudioSampleRateHz * MilliHzPerHz);
    ~SpeakerAudio();
    SpeakerAudio(const SpeakerAudio&) = delete;
    SpeakerAudio& operator=(const SpeakerAudio&) = delete;

    // Appends every sample that emulated time up to now_ns has settled.
    void render(Nanoseconds now_ns, std::vector<std::int16_t>& out);
    // Appends every sample before end_ns, the speaker keeping its state after now_ns (the
    // machine has stopped).
    void render_to_end(Nanoseconds now_ns, Nanoseconds end_ns, std::vector<std::int16_t>& out);
    // From the next sample on (a front end's pitch); the samples so far keep their moments.
    void set_rate(std::int64_t rate_mhz);

    std::int64_t samples_rendered() const { return next_sample_; }
    // The moment of sample n, and the number of samples before t.
    Nanoseconds sample_time(std::int64_t n) const;
    std::int64_t samples_before(Nanoseconds t_ns) const;

    static constexpr int StepHalfWidth = 16;  // samples each side of a step
    static constexpr int StepPhases = 128;    // positions of a step within a sample

private:
    using Position = std::int64_t;  // in 1/StepPhases of a sample, from sample 0

    Position position_of(Nanoseconds t_ns) const;
    void take_changes_until(Nanoseconds until_ns, std::vector<std::int16_t>& out);
    void set_level(int level, Nanoseconds at_ns, std::vector<std::int16_t>& out);
    // out takes the samples that must leave the ring to make room for the step.
    void add_step(Position at, int delta, std::vector<std::int16_t>& out);
    // Hands out samples before sample end, all final.
    void emit(std::int64_t end, std::vector<std::int16_t>& out);

    Speaker& speaker_;
    Speaker::Reader reader_;
    std::uint64_t state_number_;
    Nanoseconds taken_until_ns_;  // changes of the level before this moment are in the steps
    int level_ = 0;               // the level from taken_until_ns_ on, in sample units
    // Sample n's moment is origin_ns_ + (n - origin_sample_) / rate.
    Nanoseconds origin_ns_;
    std::int64_t origin_sample_ = 0;
    std::int64_t rate_mhz_;
    std::int64_t next_sample_ = 0;
    std::int64_t busy_until_ = -1;  // the last sample any step reaches
    // Per sample from next_sample_ on, in a ring: the steps that begin there and the
    // band-limiting residue of steps around it, both in units of 2^-15 of a sample value.
    std::vector<std::int64_t> steps_;
    std::vector<std::int64_t> residue_;
    std::int64_t sum_ = 0;  // the steps up to the last sample handed out
    // The high pass, in units of 2^-15: its last input and output.
    std::int64_t last_in_ = 0;
    std::int64_t last_out_ = 0;
};

}  // namespace pc

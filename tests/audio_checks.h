#pragma once
// Checks of the speaker's samples: where a step of its level falls, to a fraction of a sample,
// and the zero crossings that give a tone's period.

#include <cmath>
#include <cstdint>
#include <vector>

#include "chips/speaker_audio.h"
#include "machine/clock.h"

// Where, in samples from from_ns, moment t_ns falls.
inline double position_of(pc::Nanoseconds from_ns, pc::Nanoseconds t_ns)
{
    return static_cast<double>(t_ns - from_ns) * pc::AudioSampleRateHz / 1e9;
}

// Where a step of the level near position crosses the middle of its two sides, interpolated
// between samples; NaN when no step is there.
inline double step_near(const std::vector<std::int16_t>& samples, double position)
{
    const auto n0 = static_cast<std::int64_t>(std::lround(position));
    const auto mean = [&](std::int64_t from, std::int64_t to) {
        double sum = 0;
        for (std::int64_t n = from; n <= to; ++n)
            sum += samples[static_cast<std::size_t>(n)];
        return sum / static_cast<double>(to - from + 1);
    };
    const double before = mean(n0 - 8, n0 - 4);
    const double after = mean(n0 + 4, n0 + 8);
    if (std::abs(after - before) < pc::SpeakerAmplitude / 2)
        return std::nan("");
    const double middle = (before + after) / 2;
    for (std::int64_t n = n0 - 3; n <= n0 + 3; ++n) {
        const double a = samples[static_cast<std::size_t>(n - 1)] - middle;
        const double b = samples[static_cast<std::size_t>(n)] - middle;
        if ((a < 0) != (b < 0))
            return static_cast<double>(n - 1) + a / (a - b);
    }
    return std::nan("");
}

// The rising zero crossings from sample from on, interpolated.
inline std::vector<double> rising_crossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    std::vector<double> crossings;
    for (std::size_t n = from + 1; n < to && n < samples.size(); ++n)
        if (samples[n - 1] < 0 && samples[n] >= 0)
            crossings.push_back(static_cast<double>(n - 1) +
                                static_cast<double>(-samples[n - 1]) / (samples[n] - samples[n - 1]));
    return crossings;
}


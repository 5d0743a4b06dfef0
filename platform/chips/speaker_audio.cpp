#include "chips/speaker_audio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chips/pit.h"

namespace pc {

namespace {

using Wide = __int128;
constexpr Wide PicosecondsPerSecond = 1'000'000'000'000;  // ns x mHz
constexpr int W = SpeakerAudio::StepHalfWidth;
constexpr int P = SpeakerAudio::StepPhases;
constexpr int TableSize = 2 * W * P + 1;
constexpr std::int64_t RingSize = 8192;  // samples of steps ahead of the last one handed out
constexpr int FractionBits = 15;
constexpr std::int64_t Half = std::int64_t{1} << (FractionBits - 1);
// The high pass: y[n] = x[n] - x[n - 1] + R y[n - 1], R = 1 - 2 pi 10 Hz / 48 kHz in 16 bits.
constexpr std::int64_t HighPassPole = 65'450;
constexpr double Pi = 3.14159265358979323846;
constexpr double CutoffPerSample = 0.375;  // 18 kHz at 48 kHz

Wide floor_div(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide ceil_div(Wide a, Wide b) { return -floor_div(-a, b); }

// sin(pi x) from additions, multiplications and divisions alone, which every IEEE host rounds
// alike, so the step's table is the same everywhere (a C library's sin need not be).
double sin_pi(double x)
{
    x -= 2.0 * std::floor(x * 0.5 + 0.5);  // into [-1, 1)
    if (x > 0.5)
        x = 1.0 - x;
    else if (x < -0.5)
        x = -1.0 - x;
    const double y = x * Pi;
    const double y2 = y * y;
    double term = y;
    double sum = y;
    for (int k = 1; k <= 12; ++k) {
        term *= -y2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum += term;
    }
    return sum;
}

double cos_pi(double x) { return sin_pi(x + 0.5); }

// The windowed sinc, x in samples from the step.
double kernel(double x)
{
    const double u = x / W;
    const double window = 0.42 + 0.5 * cos_pi(u) + 0.08 * cos_pi(2.0 * u);
    const double a = 2.0 * CutoffPerSample * x;
    const double sinc = a == 0.0 ? 1.0 : sin_pi(a) / (Pi * a);
    return 2.0 * CutoffPerSample * sinc * window;
}

// The band-limited step less the plain step, at x = -W + j / P samples, in 2^-15.
const std::array<std::int32_t, TableSize>& step_residue()
{
    static const std::array<std::int32_t, TableSize> table = [] {
        std::array<double, TableSize> integral{};
        const double h = 1.0 / P;
        for (int j = 1; j < TableSize; ++j) {
            const double x0 = -W + (j - 1) * h;
            const double x1 = -W + j * h;
            integral[j] = integral[j - 1] + h / 6.0 * (kernel(x0) + 4.0 * kernel((x0 + x1) * 0.5) + kernel(x1));
        }
        std::array<std::int32_t, TableSize> residue{};
        for (int j = 0; j < TableSize; ++j) {
            const double step = integral[j] / integral[TableSize - 1] - (j >= W * P ? 1.0 : 0.0);
            residue[j] = static_cast<std::int32_t>(std::lround(step * (1 << FractionBits)));
        }
        residue[0] = 0;
        residue[TableSize - 1] = 0;
        return residue;
    }();
    return table;
}

}  // namespace

SpeakerAudio::SpeakerAudio(Speaker& speaker, Nanoseconds start_ns, std::int64_t rate_mhz)
    : speaker_(speaker),
      reader_(speaker.add_reader()),
      state_number_(speaker.newest_state()),
      taken_until_ns_(start_ns),
      origin_ns_(start_ns),
      rate_mhz_(rate_mhz),
      steps_(RingSize),
      residue_(RingSize)
{
    step_residue();
    level_ = speaker.level_at(start_ns) ? SpeakerAmplitude : 0;
    sum_ = std::int64_t{level_} << FractionBits;
    last_in_ = sum_;
}

SpeakerAudio::~SpeakerAudio() { speaker_.remove_reader(reader_); }

void SpeakerAudio::set_rate(std::int64_t rate_mhz)
{
    origin_ns_ = sample_time(next_sample_);
    origin_sample_ = next_sample_;
    rate_mhz_ = rate_mhz;
}

Nanoseconds SpeakerAudio::sample_time(std::int64_t n) const
{
    return origin_ns_ + static_cast<Nanoseconds>(floor_div(Wide{n - origin_sample_} * PicosecondsPerSecond, rate_mhz_));
}

std::int64_t SpeakerAudio::samples_before(Nanoseconds t_ns) const
{
    return origin_sample_ + static_cast<std::int64_t>(ceil_div(Wide{t_ns - origin_ns_} * rate_mhz_, PicosecondsPerSecond));
}

SpeakerAudio::Position SpeakerAudio::position_of(Nanoseconds t_ns) const
{
    // Rounded up, so that the plain step falls on the first sample at or after t.
    return origin_sample_ * P +
           static_cast<Position>(ceil_div(Wide{t_ns - origin_ns_} * rate_mhz_ * P, PicosecondsPerSecond));
}

void SpeakerAudio::render(Nanoseconds now_ns, std::vector<std::int16_t>& out)
{
    take_changes_until(now_ns, out);
    emit(static_cast<std::int64_t>(floor_div(position_of(now_ns), P)) - W + 1, out);
}

void SpeakerAudio::render_to_end(Nanoseconds now_ns, Nanoseconds end_ns, std::vector<std::int16_t>& out)
{
    take_changes_until(std::max(now_ns, end_ns), out);
    emit(samples_before(end_ns), out);
}

void SpeakerAudio::take_changes_until(Nanoseconds until_ns, std::vector<std::int16_t>& out)
{
    while (taken_until_ns_ < until_ns) {
        const SpeakerState& state = speaker_.state(state_number_);
        const bool newest = state_number_ == speaker_.newest_state();
        const Nanoseconds end = newest ? until_ns : std::min(until_ns, speaker_.state(state_number_ + 1).from_ns);
        Nanoseconds t = taken_until_ns_;
        if (!state.data) {
            set_level(0, t, out);
        } else {
            while (t < end) {
                const std::optional<PitCounter::Wave> wave = state.counter.wave_at(t);
                if (wave && 2 * PitInputHz * MilliHzPerHz > std::int64_t{wave->period_clocks} * rate_mhz_) {
                    // Every harmonic lies beyond what the samples can carry: the mean is left.
                    set_level(static_cast<int>(std::int64_t{SpeakerAmplitude} * wave->high_clocks / wave->period_clocks),
                              t, out);
                    t = wave->valid_until_ns;
                    continue;
                }
                set_level(state.counter.output_at(t) ? SpeakerAmplitude : 0, t, out);
                const std::optional<Nanoseconds> next = state.counter.next_change_after(t);
                if (!next)
                    break;
                t = *next;
            }
        }
        taken_until_ns_ = end;
        if (end < until_ns) {
            ++state_number_;
            speaker_.release(reader_, state_number_);
        }
    }
}

void SpeakerAudio::set_level(int level, Nanoseconds at_ns, std::vector<std::int16_t>& out)
{
    if (level == level_)
        return;
    add_step(position_of(at_ns), level - level_, out);
    level_ = level;
}

void SpeakerAudio::add_step(Position at, int delta, std::vector<std::int16_t>& out)
{
    const auto first = static_cast<std::int64_t>(floor_div(at - W * P, P)) + 1;
    const auto last = static_cast<std::int64_t>(ceil_div(at + W * P, P)) - 1;
    if (last - next_sample_ >= RingSize)
        emit(first, out);  // every sample before this step is final
    const std::array<std::int32_t, TableSize>& residue = step_residue();
    for (std::int64_t n = std::max(first, next_sample_); n <= last; ++n)
        residue_[static_cast<std::size_t>(n & (RingSize - 1))] += std::int64_t{delta} * residue[n * P - at + W * P];
    const auto plain = static_cast<std::int64_t>(ceil_div(at, P));
    if (plain < next_sample_)
        sum_ += std::int64_t{delta} << FractionBits;
    else
        steps_[static_cast<std::size_t>(plain & (RingSize - 1))] += std::int64_t{delta} << FractionBits;
    busy_until_ = std::max(busy_until_, last);
}

void SpeakerAudio::emit(std::int64_t end, std::vector<std::int16_t>& out)
{
    if (end <= next_sample_)
        return;
    if (next_sample_ > busy_until_ && last_out_ == 0 && last_in_ == sum_) {
        // The level holds and the cone has settled: silence, whatever the level.
        out.insert(out.end(), static_cast<std::size_t>(end - next_sample_), 0);
        next_sample_ = end;
        return;
    }
    out.reserve(out.size() + static_cast<std::size_t>(end - next_sample_));
    for (; next_sample_ < end; ++next_sample_) {
        const auto slot = static_cast<std::size_t>(next_sample_ & (RingSize - 1));
        sum_ += steps_[slot];
        const std::int64_t in = sum_ + residue_[slot];
        steps_[slot] = 0;
        residue_[slot] = 0;
        std::int64_t y = in - last_in_ + (last_out_ * HighPassPole >> 16);
        // A held level ends in exact silence, so that silence costs nothing from then on.
        if (in == last_in_ && y > -Half && y < Half)
            y = 0;
        last_in_ = in;
        last_out_ = y;
        out.push_back(static_cast<std::int16_t>(std::clamp<std::int64_t>((y + Half) >> FractionBits, -32768, 32767)));
    }
}

}  // namespace pc

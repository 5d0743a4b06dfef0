#include "run/frame_rate.h"

#include <charconv>
#include <numeric>
#include <string>

#include "files/host_error.h"

namespace host {

namespace {

constexpr std::int64_t MostFramesPerSecond = 1000;

[[noreturn]] void bad_rate(std::string_view text)
{
    throw HostError("--fps: '" + std::string(text) +
                    "' is not a frame rate from 0.01 to 1000 (write it as 30, 29.97 or 30000/1001)");
}

// Digits only: from_chars would take a leading minus, which has no place inside "29.97".
bool parse_whole(std::string_view text, std::int64_t& value)
{
    if (text.empty() || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

FrameRate FrameRate::reduced() const
{
    const std::int64_t common = std::gcd(numerator, denominator);
    return common == 0 ? *this : FrameRate{numerator / common, denominator / common};
}

FrameRate parse_frame_rate(std::string_view text)
{
    FrameRate rate{0, 1};
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        if (!parse_whole(text.substr(0, slash), rate.numerator) || !parse_whole(text.substr(slash + 1), rate.denominator))
            bad_rate(text);
    } else {
        // A decimal is kept exact: "29.97" is 2997/100.
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        if (fraction.size() > 6 || (point != std::string_view::npos && fraction.empty()))
            bad_rate(text);
        std::int64_t whole_value = 0;
        std::int64_t fraction_value = 0;
        if (!parse_whole(whole, whole_value) || (!fraction.empty() && !parse_whole(fraction, fraction_value)))
            bad_rate(text);
        // Refused before the scaling below, which a huge whole part would overflow.
        if (whole_value > MostFramesPerSecond)
            bad_rate(text);
        rate.denominator = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i)
            rate.denominator *= 10;
        rate.numerator = whole_value * rate.denominator + fraction_value;
    }
    // Sizes: huge parts of a fraction would overflow below.
    if (rate.numerator <= 0 || rate.denominator <= 0 || rate.numerator > 1'000'000'000'000 ||
        rate.denominator > 1'000'000'000'000 || rate.numerator * 100 < rate.denominator ||
        rate.numerator > rate.denominator * MostFramesPerSecond)
        bad_rate(text);
    return rate.reduced();
}

std::int64_t first_output_frame(std::int64_t frame, FrameRate rate)
{
    // Output frame k is at k * den / num seconds, emulated frame f at f * dots_per_frame / dot_clock:
    // the first k at or after frame f's moment is ceil(f * dots_per_frame * num / (dot_clock * den)).
    return first_output_frame_at_tick(frame * pc::VgaDotsPerFrame * pc::VgaTicksPerDot, rate);
}

std::int64_t first_output_frame_at_tick(std::int64_t ticks, FrameRate rate)
{
    // Output frame k is at k * den / num seconds, the moment at ticks / tick_hz: the first k at or
    // after it is ceil(ticks * num / (tick_hz * den)).
    const __int128 top = static_cast<__int128>(ticks) * rate.numerator;
    const __int128 bottom = static_cast<__int128>(pc::VgaTickHz) * rate.denominator;
    return static_cast<std::int64_t>((top + bottom - 1) / bottom);
}

}  // namespace host

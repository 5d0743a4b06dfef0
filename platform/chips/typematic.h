#pragma once
// The keyboard's typematic as it powers on: a held key sends its make code again half a second
// after it went down, then 10.9 times a second (the keyboard's rate formula at its default
// setting), until it comes up or another key goes down.

#include <cstdint>

namespace pc {

constexpr std::int64_t TypematicDelayNs = 500'000'000;
constexpr std::int64_t TypematicPeriodNs = 1'000'000'000LL * 22 / 240;

}  // namespace pc

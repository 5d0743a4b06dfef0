// The speaker: counter 2 of the timer in each of its modes, port 61h, and the band-limited
// samples of its level, all on virtual time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "chips/pit_counter.h"
#include "chips/speaker_audio.h"
#include "audio_checks.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"
#include "record/audio_output.h"
#include "record/sha256.h"

namespace {

constexpr pc::Nanoseconds Start = pc::ns_from_ms(1);  // a moment on the clock, off its edges

// Counter 2 as the BIOS leaves it: mode 3, ready for its beep, gate low.
pc::PitCounter counter_two()
{
    pc::PitCounter counter;
    counter.power_on(0xB6, 0x0533, false, 0);
    return counter;
}

// OUT at k clocks after the clock edge that loads the count.
bool out_after(const pc::PitCounter& counter, pc::PitClock loaded, pc::PitClock k)
{
    return counter.output_at(pc::pit_clock_time(loaded + k));
}

struct ModeCase {
    const char* what;
    std::uint8_t control;  // counter 2, low byte only, this mode
    bool gate_first;       // the gate is raised before the count is written
    bool trigger;          // the gate is raised after the count
    // OUT at clocks -1 (before the count is loaded), 0, 1, 2, 3, 4, 5, 6, 7 for a count of 4
    std::vector<int> out;
};

TEST(PitCounter, EachModeShapesItsOutputAsTheDatasheetDraws)
{
    const std::vector<ModeCase> cases = {
        {"mode 0: low until the count runs out, then high", 0x90, true, false, {0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"mode 1: a rising gate starts a low pulse of N clocks", 0x92, false, true, {1, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"mode 2: low for one clock in every N", 0x94, true, false, {1, 1, 1, 1, 0, 1, 1, 1, 0}},
        {"mode 3: high for N / 2, low for N / 2", 0x96, true, false, {1, 1, 1, 0, 0, 1, 1, 0, 0}},
        {"mode 4: one low clock when the count runs out", 0x98, true, false, {1, 1, 1, 1, 1, 0, 1, 1, 1}},
        {"mode 5: as mode 4, started by the gate", 0x9A, false, true, {1, 1, 1, 1, 1, 0, 1, 1, 1}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc::PitCounter counter = counter_two();
        const pc::Nanoseconds write_ns = pc::pit_clock_time(1000) + 100;  // between edges 1000 and 1001
        counter.write_control(c.control, write_ns);
        if (c.gate_first)
            counter.set_gate(true, write_ns);
        counter.write(4, write_ns);
        if (c.trigger)
            counter.set_gate(true, write_ns);
        const pc::PitClock loaded = 1001;
        std::vector<int> seen;
        for (pc::PitClock k = -1; k <= 7; ++k)
            seen.push_back(out_after(counter, loaded, k) ? 1 : 0);
        EXPECT_EQ(seen, c.out);
        // The next change is where the output says it is.
        for (pc::PitClock k = -1; k <= 6; ++k) {
            const pc::Nanoseconds t = pc::pit_clock_time(loaded + k);
            const std::optional<pc::Nanoseconds> next = counter.next_change_after(t);
            pc::PitClock expected = k + 1;
            while (expected <= 7 && c.out[expected + 1] == c.out[k + 1])
                ++expected;
            if (expected <= 7) {
                ASSERT_TRUE(next.has_value()) << "k " << k;
                EXPECT_EQ(*next, pc::pit_clock_time(loaded + expected)) << "k " << k;
            }
        }
    }
}

TEST(PitCounter, GatesHoldAndRestartTheCount)
{
    pc::PitCounter counter = counter_two();
    const pc::Nanoseconds t0 = pc::pit_clock_time(100) + 1;
    // Mode 3: a low gate holds OUT high; raising it starts the wave from its top.
    counter.write_control(0xB6, t0);
    counter.write(10, t0);
    counter.write(0, t0);
    EXPECT_TRUE(counter.output_at(pc::pit_clock_time(108)));  // the gate is low: no wave
    counter.set_gate(true, pc::pit_clock_time(200) + 1);
    EXPECT_TRUE(out_after(counter, 201, 4));
    EXPECT_FALSE(out_after(counter, 201, 5));
    EXPECT_TRUE(out_after(counter, 201, 10));
    // Mode 0: the count stands while the gate is low.
    counter.write_control(0xB0, t0);
    counter.write(6, t0);
    counter.write(0, t0);  // gate still high: counts from edge 101
    counter.set_gate(false, pc::pit_clock_time(103) + 1);
    EXPECT_FALSE(counter.output_at(pc::pit_clock_time(150)));
    counter.set_gate(true, pc::pit_clock_time(150) + 1);  // 2 of 6 counted: 4 more
    EXPECT_FALSE(counter.output_at(pc::pit_clock_time(153)));
    EXPECT_TRUE(counter.output_at(pc::pit_clock_time(154)));
}

TEST(PitCounter, ANewCountInModeThreeWaitsForTheEndOfTheHalfWave)
{
    pc::PitCounter counter = counter_two();
    counter.set_gate(true, 0);
    const pc::Nanoseconds t0 = pc::pit_clock_time(100) + 1;
    counter.write_control(0xB6, t0);
    counter.write(8, t0);
    counter.write(0, t0);  // edges from 101: high 101-104, low 105-108
    const pc::Nanoseconds mid = pc::pit_clock_time(103) + 1;
    counter.write(4, mid);
    counter.write(0, mid);
    EXPECT_TRUE(out_after(counter, 101, 3));    // the high half runs out
    EXPECT_FALSE(out_after(counter, 101, 4));   // the new wave from edge 105, low first
    EXPECT_FALSE(out_after(counter, 101, 5));
    EXPECT_TRUE(out_after(counter, 101, 6));
    EXPECT_FALSE(out_after(counter, 101, 8));
    EXPECT_TRUE(out_after(counter, 101, 10));
    EXPECT_EQ(counter.next_change_after(pc::pit_clock_time(105)), pc::pit_clock_time(107));
    EXPECT_EQ(counter.next_change_after(pc::pit_clock_time(103)), pc::pit_clock_time(105));
}

TEST(PitCounter, ReadsGiveTheCountAndTheLatchHoldsIt)
{
    pc::PitCounter counter = counter_two();
    counter.set_gate(true, 0);
    const pc::Nanoseconds t0 = pc::pit_clock_time(100) + 1;
    counter.write_control(0xB0, t0);  // mode 0, low then high
    counter.write(0x34, t0);
    counter.write(0x12, t0);
    const pc::Nanoseconds later = pc::pit_clock_time(101 + 0x10) + 1;
    counter.latch_count(later);
    EXPECT_EQ(counter.read(later + 5000), 0x24);
    EXPECT_EQ(counter.read(later + 9000), 0x12);
    counter.write_control(0xA0, t0);  // mode 0, high byte only
    counter.write(0x02, t0);          // 0200h
    EXPECT_EQ(counter.read(pc::pit_clock_time(101 + 0x100) + 1), 0x01);
    counter.write_control(0xB1, t0);  // mode 0, BCD
    counter.write(0x00, t0);
    counter.write(0x10, t0);  // 1000 decimal
    counter.latch_count(pc::pit_clock_time(101 + 1));
    EXPECT_EQ(counter.read(t0), 0x99);
    EXPECT_EQ(counter.read(t0), 0x09);  // 0999
    counter.latch_status(t0);
    EXPECT_EQ(counter.read(t0), 0x71);  // status: OUT low, NULL COUNT (the next edge loads it), low then high, mode 0, BCD
    counter.latch_status(pc::pit_clock_time(101));
    EXPECT_EQ(counter.read(t0), 0x31);  // the count loaded
}

using Speaker = MachineTest;

TEST_F(Speaker, PortSixtyOneShowsTheGateTheDataAndCounterTwosOutput)
{
    outp(0x43, 0xB6);
    outp(0x42, 100);
    outp(0x42, 0);
    outp(0x61, 0x01);  // the gate: the wave runs, the speaker does not hear it
    EXPECT_FALSE(machine.speaker().level_at(machine.now()));
    int highs = 0;
    int changes = 0;
    int last = -1;
    for (int i = 0; i < 400; ++i) {  // each read moves the clock on a microsecond
        const int out = (inp(0x61) & 0x20) != 0;
        highs += out;
        changes += last >= 0 && out != last;
        last = out;
    }
    EXPECT_NEAR(highs, 200, 20);  // 100 clocks: 84 microseconds, half of them high
    EXPECT_NEAR(changes, 400 / 42, 2);
    EXPECT_EQ(inp(0x61) & 0x03, 0x01);
    outp(0x61, 0x03);
    EXPECT_EQ(machine.speaker().level_at(machine.now()), machine.speaker().counter().output_at(machine.now()));
}

TEST_F(Speaker, TheRefreshBitTogglesEveryFifteenMicroseconds)
{
    int toggles = 0;
    int last = inp(0x61) & 0x10;
    for (int i = 0; i < 1000; ++i) {
        const int bit = inp(0x61) & 0x10;
        toggles += bit != last;
        last = bit;
    }
    EXPECT_NEAR(toggles, 1000 / 15.085, 3);
}

// The samples of a run, taken as a recorder takes them: rendered at each frame.
struct Heard {
    std::vector<std::int16_t> samples;
    pc::Nanoseconds start_ns = 0;
};

// Amplitude of the component at hz in samples, by a single-bin DFT, relative to the swing.
double level_at_hz(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count, double hz)
{
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / pc::AudioSampleRateHz;
        re += samples[from + i] * std::cos(phase);
        im += samples[from + i] * std::sin(phase);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(count) / pc::SpeakerAmplitude;
}

TEST_F(Speaker, ATuneSoundsAtItsFrequenciesFromTheMomentsItChose)
{
    pc::SpeakerAudio audio(machine.speaker(), machine.now());
    const pc::Nanoseconds start = machine.now();
    std::vector<std::int16_t> samples;
    struct Note {
        unsigned hz;
        pc::Nanoseconds on_ns;
        pc::Nanoseconds off_ns;
    };
    std::vector<Note> notes;
    for (const unsigned hz : {440u, 1000u, 262u}) {
        delay(37);
        sound(hz);
        const pc::Nanoseconds on = machine.now();  // when port 61h opened the gate
        delay(200);
        nosound();
        notes.push_back({hz, on, machine.now()});
        audio.render(machine.now(), samples);
    }
    delay(50);
    audio.render(machine.now(), samples);
    for (const Note& note : notes) {
        SCOPED_TRACE(note.hz);
        // The note's first step is at the moment chosen, to a fraction of a sample.
        const double onset = position_of(start, note.on_ns);
        EXPECT_NEAR(step_near(samples, onset), onset, 0.15);
        // Its period in samples is that of the counter's count.
        const double period = static_cast<double>(pc::PitInputHz / note.hz) / pc::PitInputHz * pc::AudioSampleRateHz;
        const auto from = static_cast<std::size_t>(onset);
        const std::vector<double> rises = rising_crossings(samples, from, from + 9000);
        ASSERT_GE(rises.size(), 20u);
        const double measured = (rises.back() - rises[10]) / static_cast<double>(rises.size() - 11);
        EXPECT_NEAR(measured, period, 0.02);
        // After nosound the tone stops: the cone only settles.
        const auto off = static_cast<std::size_t>(position_of(start, note.off_ns)) + 2 * pc::SpeakerAudio::StepHalfWidth;
        EXPECT_LE(rising_crossings(samples, off, off + 1700).size(), 1u);
    }
}

TEST_F(Speaker, HighTonesDoNotFoldBackAsLowerOnes)
{
    pc::SpeakerAudio audio(machine.speaker(), machine.now());
    std::vector<std::int16_t> samples;
    const unsigned count = 170;  // 7,018.7 Hz: harmonics at 21, 35 and 49 kHz
    outp(0x43, 0xB6);
    outp(0x42, static_cast<std::uint8_t>(count));
    outp(0x42, 0);
    outp(0x61, 0x03);
    delay(500);
    audio.render(machine.now(), samples);
    const double f = static_cast<double>(pc::PitInputHz) / count;
    const std::size_t from = 4800;
    const std::size_t span = 19000;
    const double fundamental = level_at_hz(samples, from, span, f);
    EXPECT_NEAR(fundamental, 4 / M_PI * 0.5, 0.05);  // a square wave's first harmonic
    // The fifth and seventh harmonics would fold to 13.1 and 0.9 kHz in plain sampling, at a
    // fifth and a seventh of the fundamental.
    for (const double alias : {5 * f - pc::AudioSampleRateHz, 7 * f - pc::AudioSampleRateHz}) {
        SCOPED_TRACE(alias);
        EXPECT_LT(level_at_hz(samples, from, span, std::abs(alias)), fundamental / 1000);
    }
    // A tone above half the sample rate is heard as its mean: nothing, once the cone settles.
    outp(0x42, 30);  // 39.8 kHz
    outp(0x42, 0);
    delay(500);
    samples.clear();
    audio.render(machine.now(), samples);
    for (std::size_t n = samples.size() / 2; n < samples.size(); ++n)
        ASSERT_EQ(samples[n], 0) << n;
}

TEST_F(Speaker, TogglingTheDataBitMovesTheCone)
{
    pc::SpeakerAudio audio(machine.speaker(), machine.now());
    const pc::Nanoseconds start = machine.now();
    std::vector<std::int16_t> samples;
    std::vector<pc::Nanoseconds> rises;
    // A 2 kHz square wave made by the program itself, the gate low (OUT2 held high), off the
    // samples' grid.
    machine.wait_until(machine.now() + pc::ns_from_ms(10) + 7'000);
    for (int i = 0; i < 200; ++i) {
        rises.push_back(machine.now());
        outp(0x61, 0x02);
        machine.wait_until(machine.now() + 250'000);
        outp(0x61, 0x00);
        machine.wait_until(machine.now() + 250'000);
    }
    audio.render(machine.now(), samples);
    for (const std::size_t i : {std::size_t{0}, std::size_t{50}, std::size_t{190}}) {
        SCOPED_TRACE(i);
        const double rise = position_of(start, rises[i]);
        const double fall = position_of(start, rises[i] + 250'000);
        EXPECT_NEAR(step_near(samples, rise), rise, 0.15);
        EXPECT_NEAR(step_near(samples, fall), fall, 0.15);
    }
}

TEST_F(Speaker, TheSamplesDoNotDependOnHowOftenTheyAreTaken)
{
    pc::SpeakerAudio often(machine.speaker(), machine.now());
    pc::SpeakerAudio seldom(machine.speaker(), machine.now());
    std::vector<std::int16_t> a;
    std::vector<std::int16_t> b;
    for (int i = 0; i < 60; ++i) {
        sound(200 + 37 * i);
        delay(3 + i % 7);
        if (i % 4 == 0)
            nosound();
        delay(5);
        often.render(machine.now(), a);
        if (i % 13 == 0)
            seldom.render(machine.now(), b);
    }
    delay(2000);  // a held level, then silence
    often.render_to_end(machine.now(), machine.now(), a);
    seldom.render_to_end(machine.now(), machine.now(), b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<std::int64_t>(a.size()), often.samples_before(machine.now()));
}

// The samples are integer work on emulated time and a table built from basic arithmetic, so
// they are the same on every host and in the page: a change of this hash is a change of sound.
TEST_F(Speaker, TheSoundOfAFixedRunIsPinned)
{
    pc::SpeakerAudio audio(machine.speaker(), machine.now());
    std::vector<std::int16_t> samples;
    for (const unsigned hz : {440u, 3000u, 19'000u, 30'000u}) {
        sound(hz);
        delay(40);
        audio.render(machine.now(), samples);
    }
    for (int i = 0; i < 100; ++i) {
        outp(0x61, static_cast<std::uint8_t>(i % 2 != 0 ? 0x02 : 0x00));
        machine.wait_until(machine.now() + 37'000 + 1'000 * (i % 5));
    }
    nosound();
    delay(20);
    audio.render_to_end(machine.now(), machine.now(), samples);
    std::vector<std::uint8_t> bytes(2 * samples.size());
    host::append_little_endian(samples.data(), samples.size(), bytes.data());
    EXPECT_EQ(host::sha256_hex(bytes.data(), bytes.size()), "6bdafa58e8645c08702e86edaaeb275c23828daa778ed117a6bccf9ed7284f40");
}

TEST_F(Speaker, ASpeakerLeftOnFallsSilentAndSilenceIsZeros)
{
    pc::SpeakerAudio audio(machine.speaker(), machine.now());
    std::vector<std::int16_t> samples;
    outp(0x61, 0x02);  // data on, gate low: the cone is pushed and held
    delay(1000);
    audio.render(machine.now(), samples);
    EXPECT_GT(samples[pc::SpeakerAudio::StepHalfWidth + 2], pc::SpeakerAmplitude / 2);
    for (std::size_t n = samples.size() / 2; n < samples.size(); ++n)
        ASSERT_EQ(samples[n], 0) << n;
}

}  // namespace

#pragma once
// The two clocks of the emulated PC, behind one interface.
//
// Virtual time advances only when the program waits, so a run is deterministic and runs as fast
// as the host allows. Real time follows the host's steady clock, and a wait sleeps.

#include <chrono>
#include <cstdint>

namespace pc {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds ns_from_ms(std::int64_t ms) { return ms * 1'000'000; }
constexpr Nanoseconds ns_from_us(std::int64_t us) { return us * 1'000; }
constexpr double seconds_from_ns(Nanoseconds ns) { return static_cast<double>(ns) / 1e9; }

class Clock {
public:
    virtual ~Clock() = default;
    virtual Nanoseconds now() const = 0;
    // Returns once now() >= time_ns (at once if that moment has passed).
    virtual void wait_until(Nanoseconds time_ns) = 0;
    // A short cost that an instruction sequence takes, such as one slow I/O read; real time
    // passes by itself, so only virtual time charges it.
    virtual void charge(Nanoseconds duration_ns) = 0;
    virtual bool is_virtual() const = 0;
};

class VirtualClock final : public Clock {
public:
    Nanoseconds now() const override { return now_ns_; }
    void wait_until(Nanoseconds time_ns) override
    {
        if (time_ns > now_ns_)
            now_ns_ = time_ns;
    }
    void charge(Nanoseconds duration_ns) override { now_ns_ += duration_ns; }
    bool is_virtual() const override { return true; }

private:
    Nanoseconds now_ns_ = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : origin_(std::chrono::steady_clock::now()) {}
    Nanoseconds now() const override;
    // Sleeps most of the way and spins the last stretch, so that a wait for a short event
    // (the 64 microseconds of vertical sync) is not overslept. The waiting thread's timer slack
    // is set to the least the host allows (it is 50 microseconds by default, by which every
    // sleep would wake late), and the stretch follows how late its sleeps have been waking:
    // spinning a fixed half millisecond at each of the 170 or so waits a second of a
    // busy-waiting program would keep a tenth of a core busy.
    void wait_until(Nanoseconds time_ns) override;
    void charge(Nanoseconds) override {}
    bool is_virtual() const override { return false; }
    Nanoseconds spin_stretch_ns() const { return spin_stretch_ns_; }
    // Host time spent spinning and sleeping in waits so far.
    Nanoseconds spun_ns() const { return spun_ns_; }
    Nanoseconds slept_ns() const { return slept_ns_; }

    static constexpr Nanoseconds MinSpinStretchNs = ns_from_us(20);
    static constexpr Nanoseconds MaxSpinStretchNs = ns_from_us(500);
    static constexpr Nanoseconds StretchStepNs = ns_from_us(1);

private:
    std::chrono::steady_clock::time_point origin_;
    Nanoseconds spin_stretch_ns_ = ns_from_us(100);
    Nanoseconds spun_ns_ = 0;
    Nanoseconds slept_ns_ = 0;
};

}  // namespace pc

#pragma once
// The two clocks of the emulated PC, behind one interface.
//
// Virtual time advances only when the program waits, so a run is deterministic and runs as fast
// as the host allows. Real time follows the host's steady clock, and a wait sleeps.
//
// Real time is paced rather than read off the host: a wait ends at the emulated moment it waited
// for, however late the host woke, and the host's own work at a vertical sync (handing the
// picture to the window) takes no emulated time. A program polling for the 64 microseconds of
// vertical retrace therefore sees every one, as on the real machine, even on a loaded host. The
// time so lost is made up by the waits that follow, so in the long run emulated time keeps step
// with the host's at the chosen speed. On top of that the front end may run the clock slower or
// faster, stop it (a pause), let it run to a given moment (a step), or have it run as virtual time
// up to a moment and on real time from there.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pc {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds ns_from_ms(std::int64_t ms) { return ms * 1'000'000; }
constexpr Nanoseconds ns_from_us(std::int64_t us) { return us * 1'000; }
constexpr double seconds_from_ns(Nanoseconds ns) { return static_cast<double>(ns) / 1e9; }

// A clock's calls do not throw (a lock that could not be taken ends the process): the machine's
// wait makes several on every turn, and a call that may throw costs the WebAssembly build a
// trip through its exception trampolines each time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Nanoseconds now() const noexcept = 0;
    // Returns once now() >= time_ns (at once if that moment has passed), or earlier once
    // interrupt() was called.
    virtual void wait_until(Nanoseconds time_ns) noexcept = 0;
    // A short cost that an instruction sequence takes, such as one slow I/O read; real time
    // passes by itself, so only virtual time charges it.
    virtual void charge(Nanoseconds duration_ns) noexcept = 0;
    virtual bool is_virtual() const noexcept = 0;
    // Host work done on the program's behalf (scanning a frame out for the window) takes no
    // emulated time: the clock stands still between these two calls.
    virtual void begin_host_work() noexcept {}
    virtual void end_host_work() noexcept {}
    // From any thread: ends the wait under way and every later one at once, so that a stopped
    // machine is not held by a sleep or a pause.
    virtual void interrupt() {}
};

// Holds the clock still for the host work done in its scope.
class HostWork {
public:
    explicit HostWork(Clock& clock) : clock_(clock) { clock_.begin_host_work(); }
    ~HostWork() { clock_.end_host_work(); }
    HostWork(const HostWork&) = delete;
    HostWork& operator=(const HostWork&) = delete;

private:
    Clock& clock_;
};

class VirtualClock final : public Clock {
public:
    Nanoseconds now() const noexcept override { return now_ns_; }
    void wait_until(Nanoseconds time_ns) noexcept override
    {
        if (time_ns > now_ns_)
            now_ns_ = time_ns;
    }
    void charge(Nanoseconds duration_ns) noexcept override { now_ns_ += duration_ns; }
    bool is_virtual() const noexcept override { return true; }

private:
    Nanoseconds now_ns_ = 0;
};

// The host's clock and its sleep, which the real-time clock paces itself by; tests put a fake
// host in its place.
class HostTimer {
public:
    virtual ~HostTimer() = default;
    virtual Nanoseconds now() const = 0;
    // Returns at deadline_ns or a little after it.
    virtual void sleep_until(Nanoseconds deadline_ns) = 0;
};

class SteadyHostTimer final : public HostTimer {
public:
    SteadyHostTimer();
    Nanoseconds now() const override;
    // Sleeps to the deadline and no further: the thread's timer slack is set to the least the
    // host allows (it is 50 microseconds by default, by which every sleep would wake late). A
    // wake that still comes late costs the program nothing it could see, since the paced clock
    // ends the wait at the emulated moment it was for, so the last stretch is not spun: spinning
    // would only show a frame some microseconds sooner, for a share of a core that grows with
    // the host's load.
    void sleep_until(Nanoseconds deadline_ns) override;

private:
    Nanoseconds origin_ns_ = 0;  // on the host's monotonic clock
};

// Emulated time as a function of host time: a line at a rate through a base point, running
// behind that line by what late wakes and host work cost since the last wait, and never past a
// limit (a pause, or the end of a step). No locking, no sleeping: RealClock does both.
class Pacing {
public:
    // Emulated time lost beyond this (a host that stalled, a program slower than the machine it
    // runs on) is not made up: the clock slips instead of racing through the backlog.
    static constexpr Nanoseconds MostMadeUpNs = ns_from_ms(100);

    Pacing(Nanoseconds emulated_ns, Nanoseconds host_ns) { rebase(emulated_ns, host_ns); }

    Nanoseconds emulated_at(Nanoseconds host_ns) const;
    // The host moment at which a wait for emulated_ns ends: when the line reaches it, so that the
    // time lost is made up. Nothing while a limit holds the clock before it.
    std::optional<Nanoseconds> host_time_for(Nanoseconds emulated_ns) const;
    // Emulated time is emulated_ns at host_ns: after a wait that woke late, or host work.
    void pin(Nanoseconds emulated_ns, Nanoseconds host_ns);
    // The clock goes on from emulated_ns at host_ns with nothing to make up.
    void rebase(Nanoseconds emulated_ns, Nanoseconds host_ns);
    // Emulated nanoseconds a host nanosecond, from host_ns on.
    void set_rate(double rate, Nanoseconds host_ns);
    double rate() const { return rate_; }
    // Emulated time stops at limit_ns (a pause: the present moment; a step: the next frame); none
    // lets it run. It goes on from where it stands, without catching up with the host.
    void set_limit(std::optional<Nanoseconds> limit_ns, Nanoseconds host_ns);
    std::optional<Nanoseconds> limit() const { return limit_ns_; }

private:
    Nanoseconds on_line(Nanoseconds host_ns) const;

    Nanoseconds base_emulated_ns_ = 0;
    Nanoseconds base_host_ns_ = 0;
    double rate_ = 1.0;
    Nanoseconds behind_ns_ = 0;
    std::optional<Nanoseconds> limit_ns_;
};

class RealClock final : public Clock {
public:
    static constexpr double SlowestSpeed = 0.125;
    static constexpr double FastestSpeed = 8.0;

    // The clock runs as virtual time up to virtual_until_ns (0: not at all), then on real time.
    // With no host given, the host's steady clock.
    explicit RealClock(Nanoseconds virtual_until_ns = 0, HostTimer* host = nullptr);
    Nanoseconds now() const noexcept override;
    void wait_until(Nanoseconds time_ns) noexcept override;
    void charge(Nanoseconds duration_ns) noexcept override;
    bool is_virtual() const noexcept override;
    void begin_host_work() noexcept override;
    void end_host_work() noexcept override;
    void interrupt() override;

    // From any thread.
    void set_speed(double speed);  // clamped to SlowestSpeed..FastestSpeed
    double speed() const;
    void set_paused(bool paused);
    bool paused() const;
    // While paused: let the clock run on to time_ns, where it stops again.
    void run_to(Nanoseconds time_ns);

private:
    Nanoseconds now_locked() const;
    void start_real_time_locked(Nanoseconds emulated_ns);

    SteadyHostTimer steady_;
    HostTimer& host_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // speed, pause, step or interrupt
    Pacing pacing_;
    bool fast_forward_ = false;        // virtual time up to virtual_until_ns_
    Nanoseconds virtual_until_ns_ = 0;
    Nanoseconds virtual_now_ns_ = 0;
    std::optional<Nanoseconds> held_ns_;  // during host work
    bool paused_ = false;
    bool interrupted_ = false;
};

}  // namespace pc

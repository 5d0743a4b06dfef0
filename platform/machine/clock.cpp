#include "machine/clock.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace pc {

namespace {

// Timer slack belongs to a thread: each thread that waits sets its own, once. It is Linux's;
// elsewhere (the page's build) sleeps keep what the host gives.
void least_timer_slack()
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    thread_local bool set = false;
    if (!set) {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        set = true;
    }
#endif
}

// The host's monotonic clock, which the sleep below takes its deadline on.
Nanoseconds host_monotonic_ns()
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Nanoseconds>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

}  // namespace

SteadyHostTimer::SteadyHostTimer() : origin_ns_(host_monotonic_ns()) {}

Nanoseconds SteadyHostTimer::now() const { return host_monotonic_ns() - origin_ns_; }

void SteadyHostTimer::sleep_until(Nanoseconds deadline_ns)
{
    least_timer_slack();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // An absolute deadline: a thread held up between reading the time and going to sleep, or
    // woken by a signal, still wakes once, at the deadline or a little after.
    const Nanoseconds at_ns = origin_ns_ + deadline_ns;
    const timespec at{static_cast<time_t>(at_ns / 1'000'000'000), static_cast<long>(at_ns % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    const Nanoseconds left_ns = deadline_ns - now();
    if (left_ns > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left_ns));
#endif
}

Nanoseconds Pacing::on_line(Nanoseconds host_ns) const
{
    return base_emulated_ns_ + static_cast<Nanoseconds>(std::floor(static_cast<double>(host_ns - base_host_ns_) * rate_));
}

Nanoseconds Pacing::emulated_at(Nanoseconds host_ns) const
{
    const Nanoseconds emulated = std::max(base_emulated_ns_, on_line(host_ns) - behind_ns_);
    return limit_ns_ ? std::min(emulated, *limit_ns_) : emulated;
}

std::optional<Nanoseconds> Pacing::host_time_for(Nanoseconds emulated_ns) const
{
    if (limit_ns_ && emulated_ns > *limit_ns_)
        return std::nullopt;
    const double host_span = std::ceil(static_cast<double>(emulated_ns - base_emulated_ns_) / rate_);
    Nanoseconds host = base_host_ns_ + static_cast<Nanoseconds>(host_span);
    while (on_line(host) < emulated_ns)  // rounding
        ++host;
    return host;
}

void Pacing::pin(Nanoseconds emulated_ns, Nanoseconds host_ns)
{
    const Nanoseconds behind = on_line(host_ns) - emulated_ns;
    if (behind < 0 || behind > MostMadeUpNs)
        rebase(emulated_ns, host_ns);
    else
        behind_ns_ = behind;
}

void Pacing::rebase(Nanoseconds emulated_ns, Nanoseconds host_ns)
{
    base_emulated_ns_ = emulated_ns;
    base_host_ns_ = host_ns;
    behind_ns_ = 0;
}

void Pacing::set_rate(double rate, Nanoseconds host_ns)
{
    base_emulated_ns_ = on_line(host_ns);
    base_host_ns_ = host_ns;
    rate_ = rate;
}

void Pacing::set_limit(std::optional<Nanoseconds> limit_ns, Nanoseconds host_ns)
{
    rebase(emulated_at(host_ns), host_ns);
    limit_ns_ = limit_ns;
}

RealClock::RealClock(Nanoseconds virtual_until_ns, HostTimer* host)
    : host_(host != nullptr ? *host : steady_),
      pacing_(0, host_.now()),
      fast_forward_(virtual_until_ns > 0),
      virtual_until_ns_(virtual_until_ns)
{
}

Nanoseconds RealClock::now() const noexcept
{
    std::lock_guard lock(mutex_);
    return now_locked();
}

Nanoseconds RealClock::now_locked() const
{
    if (fast_forward_)
        return virtual_now_ns_;
    if (held_ns_)
        return *held_ns_;
    return pacing_.emulated_at(host_.now());
}

void RealClock::start_real_time_locked(Nanoseconds emulated_ns)
{
    fast_forward_ = false;
    pacing_.rebase(emulated_ns, host_.now());
    if (paused_)
        pacing_.set_limit(emulated_ns, host_.now());
}

void RealClock::wait_until(Nanoseconds time_ns) noexcept
{
    std::unique_lock lock(mutex_);
    if (fast_forward_) {
        virtual_now_ns_ = std::max(virtual_now_ns_, std::min(time_ns, virtual_until_ns_));
        if (virtual_now_ns_ < virtual_until_ns_)
            return;
        start_real_time_locked(virtual_until_ns_);
    }
    if (now_locked() >= time_ns)
        return;
    while (!interrupted_) {
        const std::optional<Nanoseconds> deadline = pacing_.host_time_for(time_ns);
        if (!deadline) {
            changed_.wait(lock);  // paused before that moment
            continue;
        }
        if (host_.now() >= *deadline) {
            pacing_.pin(time_ns, host_.now());  // however late the host woke
            return;
        }
        lock.unlock();
        host_.sleep_until(*deadline);
        lock.lock();
    }
}

void RealClock::charge(Nanoseconds duration_ns) noexcept
{
    std::lock_guard lock(mutex_);
    if (fast_forward_)
        virtual_now_ns_ = std::min(virtual_now_ns_ + duration_ns, virtual_until_ns_);
}

bool RealClock::is_virtual() const noexcept
{
    std::lock_guard lock(mutex_);
    return fast_forward_;
}

void RealClock::begin_host_work() noexcept
{
    std::lock_guard lock(mutex_);
    if (!fast_forward_)
        held_ns_ = now_locked();
}

void RealClock::end_host_work() noexcept
{
    std::lock_guard lock(mutex_);
    if (held_ns_)
        pacing_.pin(*held_ns_, host_.now());
    held_ns_.reset();
}

void RealClock::interrupt()
{
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
}

void RealClock::set_speed(double speed)
{
    std::lock_guard lock(mutex_);
    pacing_.set_rate(std::clamp(speed, SlowestSpeed, FastestSpeed), host_.now());
    changed_.notify_all();
}

double RealClock::speed() const
{
    std::lock_guard lock(mutex_);
    return pacing_.rate();
}

void RealClock::set_paused(bool paused)
{
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (!fast_forward_) {
        const Nanoseconds host = host_.now();
        pacing_.set_limit(paused ? std::optional(pacing_.emulated_at(host)) : std::nullopt, host);
    }
    changed_.notify_all();
}

bool RealClock::paused() const
{
    std::lock_guard lock(mutex_);
    return paused_;
}

void RealClock::run_to(Nanoseconds time_ns)
{
    std::lock_guard lock(mutex_);
    if (!paused_ || fast_forward_)
        return;
    pacing_.set_limit(std::max(time_ns, pacing_.emulated_at(host_.now())), host_.now());
    changed_.notify_all();
}

}  // namespace pc

#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "vga/vga_timing.h"

namespace pc {

BoundMachine bound;

namespace {

// Where the unused virtual clock stands on real time: past every due moment, so that the turn's
// short cut never applies and every turn is taken in full.
constexpr Nanoseconds TurnAlwaysDue = std::numeric_limits<Nanoseconds>::max();

std::unique_ptr<RealClock> make_real_clock(const MachineConfig& config)
{
    if (!config.real_time)
        return nullptr;
    return std::make_unique<RealClock>(config.real_time_from_ns, config.host_timer);
}

}  // namespace

Machine::Machine(const MachineConfig& config)
    : config_(config),
      real_clock_owned_(make_real_clock(config)),
      clock_(real_clock_owned_ ? static_cast<Clock*>(real_clock_owned_.get()) : &virtual_clock_),
      real_clock_(real_clock_owned_.get()),
      heap_(config.heap_first_segment, HeapEndSegment, log_),
      next_sync_ns_(vga_sync_start_of_frame(0))
{
    if (real_clock_ != nullptr)
        virtual_clock_.wait_until(TurnAlwaysDue);
    power_on();
    if (config.stop_at_ns)
        schedule(*config.stop_at_ns, [] { throw MachineStopped(StopReason::time_limit); });
}

void Machine::power_on()
{
    cpu_ = Cpu{};
    handler_depth_ = 0;
    ram_.zero();
    vga_.reset();
    console_.reset();
    pit_.reset(clock_->now());
    speaker_.reset(clock_->now());
    pic_.reset();
    keyboard_.reset();
    mouse_.reset();
    keyboard_controller_.reset();
    vectors_.reset();
    heap_.reset();
    c_random_.reset();
    bios_timer_.reset(config_.time_of_day_ns);
    spins_.reset();
    next_due_ = 0;
    for (const AddressRange& range : AddressMap)
        map_range(range);
    bios_.power_on();
    retime_vga();
}

void Machine::retime_vga()
{
    vga_.retime(now(), frames_);
    next_sync_ns_ = vga_.timeline().sync_start_of_frame(frames_);
    controls_.set_next_sync(next_sync_ns_);
    note_due(next_sync_ns_);  // a shorter frame may end sooner
}

Machine::~Machine()
{
    if (bound.machine == this)
        bound = {};
}

void Machine::map_range(const AddressRange& range)
{
    switch (range.route) {
    case Route::bios_data_page:
        memory_.map_device(range.first, range.last, &data_page_, true);
        return;
    case Route::ram:
        memory_.map_plain(range.first, range.last, ram_.cells() + range.first);
        return;
    case Route::vga_window:
        vga_.map_window();
        return;
    case Route::text_screen:
        vga_.map_text_screen();
        return;
    case Route::bios_rom:
        bios_.map_rom();
        return;
    case Route::unmapped:
        memory_.unmap(range.first, range.last);
        return;
    }
}

void Machine::interrupt(int number, const REGS& in, REGS& out, SREGS* segments)
{
    note_call();
    sync();
    cpu_.regs = in;
    cpu_.sregs = program_segments();
    if (segments != nullptr) {
        cpu_.sregs.ds = segments->ds;
        cpu_.sregs.es = segments->es;
    }
    cpu_.set_carry(false);
    run_handler(static_cast<std::uint8_t>(number), false);
    follow_vga_timing();  // a mode set
    out = cpu_.regs;
    out.x.cflag = (cpu_.flags & CarryFlag) != 0 ? 1 : 0;
    out.x.flags = cpu_.flags;
    if (segments != nullptr)
        *segments = cpu_.sregs;
}

SREGS Machine::program_segments() { return SREGS{ProgramSegment, ProgramSegment, ProgramSegment, ProgramSegment}; }

void Machine::call_vector(std::uint8_t number) { run_handler(number, false); }

void Machine::run_handler(std::uint8_t vector, bool hardware)
{
    // INT and a hardware interrupt push the flags and clear IF, and IRET restores them; a hardware
    // interrupt also leaves the interrupted code's registers as they were.
    struct Frame {
        Machine& machine;
        Cpu saved;
        bool hardware;
        ~Frame()
        {
            --machine.handler_depth_;
            if (hardware) {
                machine.cpu_ = saved;
            } else {
                const std::uint16_t results = machine.cpu_.flags & (CarryFlag | ZeroFlag);
                machine.cpu_.flags = static_cast<std::uint16_t>((saved.flags & ~(CarryFlag | ZeroFlag)) | results);
            }
        }
    } frame{*this, cpu_, hardware};
    if (handler_depth_ >= MaxInterruptNesting) {
        ++handler_depth_;  // the frame's end takes it back
        stop_interrupt_loop(vector);
    }
    handler_vectors_[static_cast<std::size_t>(handler_depth_)] = vector;
    ++handler_depth_;
    cpu_.flags &= static_cast<std::uint16_t>(~InterruptFlag);
    // The handler reaches the PC through the free functions: let them reach this one.
    std::optional<MachineBinding> binding;
    if (bound.machine != this)
        binding.emplace(*this);
    vectors_.get(vector)();
}

void Machine::stop_interrupt_loop(std::uint8_t vector)
{
    // The loop is what lies between the innermost earlier level of the same vector and now.
    int start = MaxInterruptNesting - 1;
    while (start > 0 && handler_vectors_[static_cast<std::size_t>(start)] != vector)
        --start;
    if (handler_vectors_[static_cast<std::size_t>(start)] != vector)
        start = MaxInterruptNesting - 1;  // no loop of one vector: the innermost level stands for it
    char name[8];
    std::string loop;
    for (int level = start; level < MaxInterruptNesting; ++level) {
        std::snprintf(name, sizeof name, "%02Xh", handler_vectors_[static_cast<std::size_t>(level)]);
        loop += (loop.empty() ? "INT " : " -> INT ") + std::string(name);
    }
    std::snprintf(name, sizeof name, "%02Xh", vector);
    loop += " -> INT " + std::string(name);
    const std::string what = handler_vectors_[static_cast<std::size_t>(start)] == vector
                                 ? "raises its own vector again without end (" + loop + ")"
                                 : "nests interrupt handlers without end (... " + loop + ")";
    host_fault_ = std::make_exception_ptr(ProgramFault("the program stopped: an interrupt handler " + what + ", " +
                                                       std::to_string(MaxInterruptNesting) +
                                                       " deep, past what a real PC's stack holds"));
    next_due_ = 0;  // every later turn ends the run too
    throw MachineStopped(StopReason::host_fault);
}

void Machine::take_interrupts()
{
    for (;;) {
        if (keyboard_controller_.load_next())
            pic_.raise(KeyboardIrq);
        if (!cpu_.interrupts_enabled() || handler_depth_ >= MaxHandlerDepth)
            return;
        const std::optional<std::uint8_t> vector = pic_.acknowledge();
        if (!vector)
            return;
        run_handler(*vector, true);
    }
}

void Machine::enable_interrupts()
{
    note_call();
    cpu_.flags |= InterruptFlag;
    sync();
}

void Machine::set_vector(std::uint8_t number, InterruptHandler handler)
{
    note_call();
    sync();
    vectors_.set(number, handler);
    follow_timer_hooks();
}

bool Machine::timer_hooked() const
{
    return !vectors_.is_power_on(static_cast<std::uint8_t>(pic_.vector_base() + TimerIrq)) ||
           !vectors_.is_power_on(BiosUserTickVector);
}

void Machine::follow_timer_hooks()
{
    bios_timer_.follow_hooks(timer_hooked(), now());
    note_due(bios_timer_.next_interrupt());
}

std::uint32_t Machine::poll_tick_count(unsigned byte)
{
    // The bytes of one word or dword read come one after another with no call between them:
    // they are one read of the count, as one MOV is.
    if (byte > 0 && byte == tick_read_next_byte_ && spins_.calls() == tick_read_calls_) {
        ++tick_read_next_byte_;
        return tick_read_value_;
    }
    note_call();
    const std::uint32_t value = poll_ticks_now();
    tick_read_next_byte_ = byte + 1;
    tick_read_calls_ = spins_.calls();
    tick_read_value_ = value;
    return value;
}

std::uint32_t Machine::poll_ticks_now()
{
    sync();
    if (spins_.tick_poll_waits())
        wait_until(pit_.next_interrupt_after(now()));
    const std::uint32_t value = tick_count();
    clock_->charge(PollCostNs);
    spins_.tick_polled(value);
    return value;
}

std::uint8_t Machine::poll_input_status()
{
    sync();
    if (spins_.status_poll_waits()) {
        const VgaTimeline::StatusChange change = vga_.timeline().status_change_after(now());
        Nanoseconds next = change.time_ns;
        if (clock_->is_virtual()) {
            // Nothing falls due before next_due_ (it is never later than the next sync, timer
            // interrupt or scheduled work, and 0 during a wait or while a request waits): a wait
            // that ends before it is the clock's move alone, and the status then is the change's.
            if (next < next_due_.load(std::memory_order_relaxed)) {
                virtual_clock_.wait_until(next);
                return status_polled_now(change.status);
            }
            wait_until(next);
        } else {
            // In real time only the retrace bit is worth waking for: sleeping to each change of
            // the display-enable bit would keep the host busy. The loop waits for a change from
            // what it last saw, which may have come already (a retrace seen after a gap, below).
            // A loop that last saw the display disabled may wait for it to be enabled: it wakes
            // at the next shown line too, or a wait begun in the vertical blank would never end.
            const std::uint8_t last = spins_.last_status();
            const std::uint8_t seen = last & StatusVerticalRetrace;
            const bool wake_at_display = (last & StatusDisplayDisabled) != 0;
            const auto wakes = [&](std::uint8_t status) {
                return (status & StatusVerticalRetrace) != seen ||
                       (wake_at_display && (status & StatusDisplayDisabled) == 0);
            };
            if (!wakes(vga_.timeline().input_status_at(now()))) {
                while (!wakes(vga_.timeline().input_status_at(next)))
                    next = vga_.timeline().next_status_change(next);
                wait_until(next);
            }
        }
    }
    return status_polled_now(vga_.timeline().input_status_at(now()));
}

std::uint8_t Machine::status_polled_now(std::uint8_t value)
{
    // On real time a poll loop that does a little work between its reads (so is not put to
    // sleep above) runs at the host's pace, and the host may hold the thread up across a whole
    // retrace. The read after such a gap sees the retrace it would have seen on the machine.
    const bool next_read_of_a_loop = spins_.status_poll_follows_a_poll();
    if (!clock_->is_virtual() && next_read_of_a_loop && (value & StatusVerticalRetrace) == 0 &&
        now() - last_status_poll_ns_ < vga_.timeline().frame_period_ns() &&
        vga_.timeline().frames_synced_by(now()) > vga_.timeline().frames_synced_by(last_status_poll_ns_))
        value |= StatusVerticalRetrace;
    clock_->charge(PollCostNs);
    last_status_poll_ns_ = now();
    spins_.status_polled(value);
    return value;
}

bool Machine::key_waiting()
{
    note_call();
    sync();
    if (pending_scan_)
        return true;
    // A loop that only asks for a key: move on to when one can come.
    if (spins_.key_test_waits(keyboard_.empty()))
        wait_for_a_key();
    spins_.key_tested();
    return !keyboard_.empty();
}

int Machine::read_key()
{
    note_call();
    if (pending_scan_) {
        const int scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    // As DOS reads the keyboard: the grey keys as their keypad twins, and the combinations only
    // the enhanced keyboard has (F11, F12...) as 0 and their scan code too.
    const KeyStroke raw = wait_for_keystroke();
    const KeyStroke key = standard_keystroke(raw).value_or(enhanced_keystroke(raw));
    if (key.ascii == 0)
        pending_scan_ = key.scan;
    return key.ascii;
}

KeyStroke Machine::wait_for_keystroke()
{
    for (;;) {
        sync();
        if (auto key = keyboard_.pop()) {
            last_key_read_ns_ = now();
            return *key;
        }
        wait_for_a_key();
    }
}

void Machine::wait_for_a_key()
{
    // On virtual time only a scripted key can come, unless the host types too; with none left,
    // the program would wait for ever. (A real-time run that starts on virtual time will reach
    // the window's keys.)
    if (!config_.real_time && scheduled_keys_ == 0 && !keyboard_controller_.keystroke_waiting() &&
        !config_.host_keys_on_virtual_time)
        throw MachineStopped(StopReason::no_more_keys);
    wait_until(now() + ns_from_ms(clock_->is_virtual() ? 1 : 2));
}

void Machine::delay_ms(std::uint32_t ms)
{
    note_call();
    wait_until(now() + ns_from_ms(ms));
}

void Machine::loop_turn()
{
    if (clock_->is_virtual() && now() != last_loop_turn_ns_)
        sync();
    else
        delay_ms(1);
    last_loop_turn_ns_ = now();
}

void Machine::schedule(Nanoseconds time_ns, std::function<void()> action)
{
    scheduler_.schedule(time_ns, std::move(action));
    note_due(time_ns);
}

void Machine::schedule_key(Nanoseconds time_ns, KeyStroke key)
{
    schedule_key_action(time_ns, [this, key] { press_key(key); });
}

void Machine::schedule_key_event(Nanoseconds time_ns, int usage, bool pressed)
{
    schedule_key_action(time_ns, [this, usage, pressed] { key_event(usage, pressed); });
}

void Machine::schedule_key_action(Nanoseconds time_ns, std::function<void()> action)
{
    ++scheduled_keys_;
    schedule(time_ns, [this, action = std::move(action)] {
        --scheduled_keys_;
        action();
    });
}

void Machine::schedule_at_frame(std::int64_t frame, std::function<void()> action)
{
    frame_scheduler_.schedule(frame, std::move(action));
}

void Machine::schedule_key_at_frame(std::int64_t frame, KeyStroke key)
{
    schedule_key_action_at_frame(frame, [this, key] { press_key(key); });
}

void Machine::schedule_key_action_at_frame(std::int64_t frame, std::function<void()> action)
{
    ++scheduled_keys_;
    schedule_at_frame(frame, [this, action = std::move(action)] {
        --scheduled_keys_;
        action();
    });
}

void Machine::press_key(const KeyStroke& key)
{
    // The key that types it, with Shift, Ctrl or Alt held round it as a typist would, under the
    // locks as they stand; released together a while later.
    const std::optional<KeyTyping> typing = typing_of(key, memory_.peek8(BiosShiftFlagsAddress));
    if (!typing) {
        // No key of the keyboard gives it: into the type-ahead buffer, as INT 16h function 05h
        // puts a keystroke there.
        keyboard_.push(key);
        return;
    }
    std::vector<const KeyDefinition*> held;
    if (typing->shift)
        held.push_back(key_by_name("ShiftLeft"));
    if (typing->ctrl)
        held.push_back(key_by_name("ControlLeft"));
    if (typing->alt)
        held.push_back(key_by_name("AltLeft"));
    held.push_back(typing->key);
    for (const KeyDefinition* down : held)
        send_key(*down, true);
    schedule(now() + KeyHoldNs, [this, held] {
        for (auto up = held.rbegin(); up != held.rend(); ++up)
            send_key(**up, false);
    });
}

void Machine::send_key(const KeyDefinition& key, bool pressed)
{
    if (key.extended)
        keyboard_controller_.send(ScanExtendedPrefix);
    keyboard_controller_.send(static_cast<std::uint8_t>(pressed ? key.make : key.make | ScanBreakBit));
}

void Machine::key_event(int usage, bool pressed)
{
    if (const KeyDefinition* key = key_by_usage(usage))
        send_key(*key, pressed);
    note_interrupts_may_wait();  // its scan codes are the next turn's
}

void Machine::remove_frame_listener(FrameListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Machine::request_stop()
{
    inbox_.request_stop();
    note_posted();
    clock_->interrupt();
}

void Machine::move_mouse(const MouseInput& input)
{
    if (mouse_.take_input(input))
        pic_.raise(MouseIrq);
    note_interrupts_may_wait();  // the next turn takes the request
}

void Machine::take_inbox_now()
{
    if (host_fault_)
        throw MachineStopped(StopReason::host_fault);  // a wait after the fault ends the run too
    if (inbox_.stop_requested())
        throw MachineStopped(StopReason::requested);
    inbox_.take([this](const KeyStroke& key) { press_key(key); }, [this](const KeyEvent& event) { key_event(event.usage, event.pressed); },
                [this](const MouseInput& input) { move_mouse(input); });
}

template <typename Work>
void Machine::run_host_work(Work&& work)
{
    try {
        work();
    } catch (const MachineStopped&) {
        throw;
    } catch (...) {
        // The fault must not unwind through the program as itself: it is kept for the front end,
        // and the program is stopped as at a time limit.
        host_fault_ = std::current_exception();
        next_due_ = 0;  // every later turn ends the run too
        throw MachineStopped(StopReason::host_fault);
    }
}

void Machine::run_frame_sync()
{
    vga_.latch_start_address();
    const std::int64_t frame = frames_++;
    next_sync_ns_ = vga_.timeline().sync_start_of_frame(frames_);
    controls_.set_next_sync(next_sync_ns_);
    for (FrameListener* listener : listeners_)
        run_host_work([&] { listener->on_frame(*this, frame, now()); });
    // What was due at this frame joins the actions of this moment.
    while (frame_scheduler_.next_time() <= frame)
        schedule(now(), frame_scheduler_.take_next());
}

void Machine::wait_until(Nanoseconds time_ns)
{
    // While a wait is under way (a handler that waits inside it included), every turn is taken
    // in full; so is every turn after a wait that ended the run.
    struct Depth {
        Machine& machine;
        explicit Depth(Machine& m) : machine(m)
        {
            ++machine.wait_depth_;
            machine.next_due_ = 0;
        }
        ~Depth() { --machine.wait_depth_; }
    } depth(*this);
    for (;;) {
        take_inbox();
        take_interrupts();
        const Nanoseconds next_sync = next_sync_ns_;
        const Nanoseconds next_timer = bios_timer_.next_interrupt();
        const Nanoseconds next_event = std::min({next_sync, next_timer, scheduler_.next_time()});
        if (next_event > time_ns) {
            clock_->wait_until(time_ns);
            if (depth.machine.wait_depth_ == 1 && !interrupts_may_wait())
                set_next_due(next_event);
            return;
        }
        clock_->wait_until(next_event);
        if (clock_->now() < next_event)
            continue;  // interrupted: the stop is taken above
        // What the front end does with the frame, or a scheduled action, costs no emulated time:
        // a program polling for the retrace still sees the pulse that began it.
        const HostWork work(*clock_);
        if (next_event == next_sync) {
            run_frame_sync();
        } else if (next_event == next_timer) {
            bios_timer_.interrupt_raised(next_timer);
            pic_.raise(TimerIrq);
        } else {
            run_host_work(scheduler_.take_next());
        }
    }
}

MachineBinding::MachineBinding(Machine& machine) : previous_(bound)
{
    bound.machine = &machine;
    bound.memory = &machine.memory();
}

MachineBinding::~MachineBinding() { bound = previous_; }

}  // namespace pc

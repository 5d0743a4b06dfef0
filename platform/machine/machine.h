#pragma once
// The emulated PC: memory with its address map, the VGA, the BIOS, the timer, the keyboard and
// the DOS console, on one clock, wired together. The address map is address_map.h's table; the
// I/O map is the table of Machine::port_route (machine_ports.cpp). Each device keeps its own
// state and its power-on values (its reset); the BIOS keeps its tick count (bios_timer.h), the
// scheduler the front end's timed work (scheduler.h), the inbox what other threads hand over
// (host_inbox.h), and the real-time controls the pace of a run on the host's clock.
//
// Time moves on in waits. A wait processes what falls due in it, in time order: the vertical sync
// of each frame (the CRTC start address is latched and frame listeners see the picture), events
// scheduled by the front end (scripted keys, snapshots) and the end of the run. Busy waits are
// told apart by the spin watch (spin_watch.h), which lets the clock move on to the next change.
// Every poll costs a microsecond of virtual time, as an ISA I/O read does.
//
// Interrupts (interrupt_vectors.h): the PIT raises the timer interrupt and the keyboard
// controller the keyboard interrupt through the interrupt controller, and the machine runs the
// handler of the vector at its next turn with interrupts enabled: each wait (in time order with
// the frame syncs and scheduled events), port access, software interrupt and key test. While the
// BIOS's own timer handler and user tick are in place the tick count is worked out from the clock
// when read, and no timer interrupt needs to run; once a program hooks INT 08h or 1Ch, every
// timer interrupt runs at its moment (bios_timer.h says how the count follows). Reads of the ports the
// interrupt-driven programs poll (20h, 21h, 60h, 61h, 64h) cost a microsecond of virtual time,
// as an ISA read does, so a loop that spins on them while a handler counts still moves on.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bios/bios.h"
#include "bios/bios_handlers.h"
#include "bios/bios_keys.h"
#include "bios/bios_timer.h"
#include "bios/calendar.h"
#include "bios/keyboard.h"
#include "chips/keyboard_controller.h"
#include "chips/pic.h"
#include "chips/pit.h"
#include "chips/speaker.h"
#include "dos/c_random.h"
#include "dos/console.h"
#include "dos/far_heap.h"
#include "dos/mouse_driver.h"
#include "machine/address_map.h"
#include "machine/clock.h"
#include "machine/host_inbox.h"
#include "machine/interrupt_vectors.h"
#include "machine/memory.h"
#include "machine/real_time_controls.h"
#include "machine/scheduler.h"
#include "machine/spin_watch.h"
#include "machine/zeroed_allocator.h"
#include "vga/vga.h"

namespace pc {

constexpr std::uint32_t ConventionalLast = address_range(Route::ram).last;
constexpr std::uint16_t DefaultHeapFirstSegment = 0x2000;  // DOS and the program take the first 128 KB
constexpr std::uint16_t HeapEndSegment = 0xA000;
// The program's code, data and stack segments as segread gives them: the program sits above DOS,
// below the far heap. Its near data is host memory, which these do not reach.
constexpr std::uint16_t ProgramSegment = 0x1000;
constexpr Nanoseconds PollCostNs = ns_from_us(1);
// How long a key from the front end is held down: its break code follows its make code by this.
constexpr Nanoseconds KeyHoldNs = ns_from_ms(100);
// Hardware handlers that may run inside one another (a handler that enables interrupts and then
// waits); a deeper request waits for one to return.
constexpr int MaxHandlerDepth = 8;
// Handlers of any kind inside one another, software interrupts included. Each level costs a
// DOS program at least the 6 bytes of INT and the registers its handler saves, so a few KB of
// stack are gone long before this: a handler that raises its own vector again and again (INT 08h
// calling INT 08h) is stopped here as a real PC's stack overflow would end the program.
constexpr int MaxInterruptNesting = 128;

struct MachineConfig {
    bool real_time = false;
    // On real time: run as virtual time up to this moment first (the window's --start-at).
    Nanoseconds real_time_from_ns = 0;
    HostTimer* host_timer = nullptr;          // on real time: the host's clock; none: its steady clock
    Nanoseconds time_of_day_ns = 0;           // when the machine starts, for the BIOS tick count
    CalendarDate start_date;                  // the date at that moment (INT 21h 2Ah, INT 1Ah 04h)
    std::optional<Nanoseconds> stop_at_ns;    // end the run at this moment
    std::uint16_t heap_first_segment = DefaultHeapFirstSegment;
    // Keys may come from the host (post_key) on virtual time too: a page paces virtual time to
    // the host's clock, and its user types.
    bool host_keys_on_virtual_time = false;
};

enum class StopReason : std::uint8_t { requested, time_limit, no_more_keys, program_exit, host_fault };

// Thrown out of whatever the program is doing when the run must end (the window was closed, the
// time limit passed, a headless program waits for a key that will never come, the program ended
// itself through DOS, a front end's work in a wait failed: Machine::host_fault says how).
class MachineStopped : public std::exception {
public:
    explicit MachineStopped(StopReason reason, int exit_code = 0) : reason_(reason), exit_code_(exit_code) {}
    StopReason reason() const { return reason_; }
    // The program's return code (INT 21h function 4Ch), for program_exit.
    int exit_code() const { return exit_code_; }
    const char* what() const noexcept override { return "the emulated machine was stopped"; }

private:
    StopReason reason_;
    int exit_code_;
};

// A fault of the emulated program that no run survives (a handler that raises its own vector
// without end): kept as the machine's host_fault, which ends the run with this message.
class ProgramFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Machine;

// Sees each frame at its vertical sync, on the thread that runs the program.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void on_frame(const Machine& machine, std::int64_t frame, Nanoseconds time_ns) = 0;
};

struct PortAccess {
    std::uint16_t port;
    std::uint8_t value;
    bool write;
    bool operator==(const PortAccess&) const = default;
};

class Machine final : private TickSource {
public:
    explicit Machine(const MachineConfig& config = {});
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // What the program's DOS-style calls reach.
    std::uint8_t port_in(std::uint16_t port);
    // Each port of the I/O map has its own handler (machine_ports.cpp), which takes the turn its
    // device needs; the usual write is one look-up and one call.
    void port_out(std::uint16_t port, std::uint8_t value)
    {
        note_call();
        if (port < PortCount) [[likely]]
            port_writes_[port](*this, port, value);
        else
            write_beyond_io_map(port, value);
    }
    // A 16-bit OUT: the low byte to port, then the high byte to port + 1. An index and data
    // pair of the sequencer or the graphics controller (how programs set the Map Mask or the Bit
    // Mask) is one step when no turn is due: the same two writes with nothing between them.
    void port_out_word(std::uint16_t port, std::uint16_t value)
    {
        const auto low = static_cast<std::uint8_t>(value);
        const auto high = static_cast<std::uint8_t>(value >> 8);
        const bool one_step = !logging_ports_ && !turn_due();
        if (port == SequencerIndexPort && one_step) [[likely]] {
            spins_.note_calls(2);
            vga_.select_sequencer(low);
            if (!vga_.write_map_mask_if_selected(high))
                write_other_sequencer_register(*this, high);
            return;
        }
        if (port == GraphicsIndexPort && one_step) {
            spins_.note_calls(2);
            vga_.note_register_write();
            vga_.select_graphics(low);
            vga_.write_graphics(high);
            return;
        }
        port_out_bytes(port, value);
    }
    // INT number with the registers given; out (and segments, if given) as the service leaves them.
    void interrupt(int number, const REGS& in, REGS& out, SREGS* segments = nullptr);
    static SREGS program_segments();
    InterruptHandler vector(std::uint8_t number) const { return vectors_.get(number); }
    void set_vector(std::uint8_t number, InterruptHandler handler);
    void disable_interrupts()
    {
        note_call();
        cpu_.flags &= static_cast<std::uint16_t>(~InterruptFlag);
    }
    void enable_interrupts();
    bool key_waiting();
    int read_key();  // waits for a key; 0 then the scan code for keys without ASCII
    void delay_ms(std::uint32_t ms);
    // A loop of the program's own, every so many rounds: the interrupts due come in, and when the
    // clock has not moved since the last such turn (the loop makes no call that moves it), it
    // moves on by a millisecond. On real time the millisecond is always waited, as the host's
    // thread must rest.
    void loop_turn();
    void write_console(std::string_view text) { note_call(); console_.write(text); }
    void write_conio(std::string_view text)
    {
        note_call();
        console_.conio_write(text);
    }
    void clear_console() { note_call(); console_.clear_screen(); }
    void move_cursor(int row, int column) { note_call(); console_.move_cursor(row, column); }
    FarHeap& heap() { return heap_; }
    CRandom& c_random() { return c_random_; }

    // Time.
    Nanoseconds now() const { return clock_->now(); }
    bool virtual_time() const { return clock_->is_virtual(); }
    void wait_until(Nanoseconds time_ns);
    // The machine's turn: whatever is due by now happens (interrupts, the frame's sync, the
    // front end's work, keys from other threads). Nothing is due until next_due_ on virtual time,
    // so the usual turn is a comparison.
    void sync()
    {
        if (turn_due()) [[unlikely]]
            take_turn();
    }
    void schedule(Nanoseconds time_ns, std::function<void()> action);
    void schedule_key(Nanoseconds time_ns, KeyStroke key);
    // At the vertical sync of frame `frame` (as frames_synced counts them, from power-on), after
    // the frame listeners have seen it: whenever the VGA's own timing brings that frame, at
    // 70 Hz, 60 Hz or across a mode change. A frame already synced is taken at the next sync.
    void schedule_at_frame(std::int64_t frame, std::function<void()> action);
    void schedule_key_at_frame(std::int64_t frame, KeyStroke key);
    void schedule_key_action_at_frame(std::int64_t frame, std::function<void()> action);
    // A key of the keyboard down or up at that moment (key_event), by its USB usage. Like a
    // scheduled keystroke, it is a key still to come for a program that waits for one.
    void schedule_key_event(Nanoseconds time_ns, int usage, bool pressed);
    // Any action that brings keys (a held key's repeats), counted the same way.
    void schedule_key_action(Nanoseconds time_ns, std::function<void()> action);
    void add_frame_listener(FrameListener* listener) { listeners_.push_back(listener); }
    void remove_frame_listener(FrameListener* listener);
    std::int64_t frames_synced() const { return frames_; }

    // What failed in a scheduled action or a frame listener during a wait, if anything did (a
    // snapshot that cannot be written, a full disk under a recording). The fault is kept here and
    // the run stopped (StopReason::host_fault); the front end rethrows it once the program is out.
    std::exception_ptr host_fault() const { return host_fault_; }

    // What the emulated PC's own handlers and services reach (bios_handlers.h).
    Cpu& cpu() { return cpu_; }
    void call_vector(std::uint8_t number);  // INT number from inside a handler or service
    void count_bios_tick() { bios_timer_.count_run(); }
    // Clears the flag.
    // A read of the clock by a BIOS or DOS service, or by the C library (read_clock, a call of
    // its own): a poll of the tick count, as the program's read of 0040:006C is, so a loop of
    // them waits for the next tick at no cost.
    std::uint32_t poll_clock() { return poll_ticks_now(); }
    std::uint32_t read_clock()
    {
        note_call();
        return poll_ticks_now();
    }
    // BIOS ticks since power-on, whatever the day.
    std::uint64_t ticks_since_power_on() const { return bios_timer_.ticks_since_power_on(now()); }
    std::uint32_t read_tick_count_and_midnight(bool& midnight_passed)
    {
        return bios_timer_.read_tick_count_and_midnight(now(), midnight_passed);
    }
    KeyStroke wait_for_keystroke();
    // Whoever holds the controller may hand it bytes, each an interrupt request: the next turn
    // is taken in full.
    KeyboardController& keyboard_controller()
    {
        next_due_ = 0;
        return keyboard_controller_;
    }
    Bios& bios() { return bios_; }

    // From any thread: the window's keys and its close.
    // A keystroke typed: the key that gives it, pressed with the modifiers it needs and let go.
    void post_key(KeyStroke key)
    {
        inbox_.post_key(key);
        note_posted();
    }
    // A key of the keyboard down or up, by its USB usage (bios_keys.h): its make or break code.
    void post_key_event(int usage, bool pressed)
    {
        inbox_.post_key_event({usage, pressed});
        note_posted();
    }
    // The same on the program's thread (scripted input), at once.
    void key_event(int usage, bool pressed);
    // From any thread: the pointer, in the mouse driver's coordinates (mouse_driver.h).
    void post_mouse(MouseInput input)
    {
        inbox_.post_mouse(input);
        note_posted();
    }
    // On the program's thread (a scripted pointer): the same at once.
    void move_mouse(const MouseInput& input);
    void request_stop();
    // From any thread, on real time (nothing on virtual time): real_time_controls.h.
    void set_speed(double speed) { controls_.set_speed(speed); }
    double speed() const { return controls_.speed(); }
    void set_paused(bool paused) { controls_.set_paused(paused); }
    bool paused() const { return controls_.paused(); }
    void step_frame() { controls_.step_frame(); }
    // When the program last read a key (none: never).
    std::optional<Nanoseconds> last_key_read_ns() const { return last_key_read_ns_; }

    // Inspection: reads without side effects.
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Vga& vga() { return vga_; }
    const Vga& vga() const { return vga_; }
    Console& console() { return console_; }
    const Console& console() const { return console_; }
    // The front end's: where the console's standard output goes (none: nowhere on the host).
    void attach_console(ConsoleSink* sink) { console_.attach_sink(sink); }
    // What the machine has to tell that the program cannot see, counted.
    const MachineLog& log() const { return log_; }
    Keyboard& keyboard() { return keyboard_; }
    MouseDriver& mouse() { return mouse_; }
    const MouseDriver& mouse() const { return mouse_; }
    const Pit& pit() const { return pit_; }
    // The speaker; its log's readers (speaker_audio.h) attach to it, on the program's thread.
    Speaker& speaker() { return speaker_; }
    const Speaker& speaker() const { return speaker_; }
    const Pic& pic() const { return pic_; }
    std::uint32_t tick_count() const override { return bios_timer_.tick_count(now()); }
    bool midnight_passed() const override { return bios_timer_.midnight_passed(now()); }
    // Today's date: the start date and the midnights passed since.
    CalendarDate date() const { return date_after(config_.start_date, bios_timer_.days_passed(now())); }
    Picture scan_out() const { return vga_.scan_out(); }
    void start_port_log()
    {
        port_log_.clear();
        logging_ports_ = true;
        port_writes_ = logged_port_writes_.data();
    }
    const std::vector<PortAccess>& port_log() const { return port_log_; }
    std::uint8_t ram_byte(std::uint32_t linear) const { return memory_.peek8(linear); }

private:
    // The VGA's frame timing follows its registers from the moment they change it.
    void follow_vga_timing()
    {
        if (vga_.timing_changed())
            retime_vga();
    }
    void retime_vga();
    static constexpr std::uint16_t PortCount = 0x400;  // the PC decodes ten address lines for I/O
    using PortWrite = void (*)(Machine&, std::uint16_t port, std::uint8_t value);
    // A port of the I/O map: its number, what it is, and who answers a read or takes a write
    // (a read of none gives FFh; drop_write drops a write). A write handler takes its device's turn itself
    // (vga_register_turn, or none).
    struct PortRoute {
        std::uint16_t port;
        std::string_view name;
        std::uint8_t (*read)(Machine&);
        PortWrite write;
    };
    static const PortRoute* port_route(std::uint16_t port);
    // The row and the write handler of every port, worked out from the I/O map by the compiler.
    struct PortTables {
        std::array<const PortRoute*, PortCount> rows;
        std::array<PortWrite, PortCount> writes;
    };
    static const PortTables& port_tables();
    // While start_port_log is in force every port's write goes here first.
    static void write_logged(Machine& machine, std::uint16_t port, std::uint8_t value);
    void write_beyond_io_map(std::uint16_t port, std::uint8_t value);
    // A 16-bit OUT as two byte OUTs, out of line so that the one-step pair needs no frame.
    [[gnu::noinline]] void port_out_bytes(std::uint16_t port, std::uint16_t value);
    // A VGA register's turn: a vertical sync already due passes before a write, so that the frame
    // it ends shows the state before (a start address written now is latched at the next sync);
    // what is shown may change. The PIT's reload takes the same turn, so timer interrupts due at
    // the old rate run first.
    void vga_register_turn()
    {
        sync();
        vga_.note_register_write();
    }
    // The handler of a VGA register's port: the register turn, then the device's own write (a
    // small inline function of the device, given as +[](Machine& m, std::uint8_t v) {...}).
    // The usual write takes no turn and so needs no frame of its own: the full turn is a call
    // apart. Shown: what is shown may change with the write (false for an index register, and
    // for a Write that marks it itself when it does).
    template <auto Write, bool Shown = true>
    static void vga_register_port(Machine& machine, std::uint16_t, std::uint8_t value)
    {
        if (machine.turn_due()) [[unlikely]]
            return vga_register_port_after_turn<Write, Shown>(machine, value);
        if constexpr (Shown)
            machine.vga_.note_register_write();
        Write(machine, value);
    }
    template <auto Write, bool Shown>
    [[gnu::noinline]] static void vga_register_port_after_turn(Machine& machine, std::uint8_t value)
    {
        machine.take_turn();
        if constexpr (Shown)
            machine.vga_.note_register_write();
        Write(machine, value);
    }
    // The same for a register that may change the frame timing (the VGA says whether it did).
    template <auto Write>
    static void vga_timing_port(Machine& machine, std::uint16_t port, std::uint8_t value)
    {
        vga_register_port<Write>(machine, port, value);
        machine.follow_vga_timing();
    }
    bool turn_due() const { return virtual_clock_.now() >= next_due_.load(std::memory_order_relaxed); }
    [[gnu::noinline]] void take_turn() { wait_until(clock_->now()); }
    // Something new is due at time_ns (a scheduled action, a timer interrupt at a new rate).
    void note_due(Nanoseconds time_ns) { set_next_due(std::min(next_due_.load(std::memory_order_relaxed), time_ns)); }
    // The turn's short cut moves later only here, on the program's thread: a post from another
    // thread (which sets it to 0 after posting, note_posted) that came meanwhile still stands.
    void set_next_due(Nanoseconds time_ns)
    {
        next_due_.store(time_ns);
        if (inbox_.anything_posted())
            next_due_.store(0);
    }
    void note_posted() { next_due_.store(0); }
    // After a change outside a wait that may let an interrupt request in (a scan code read, an
    // EOI, a mask): the next turn takes it.
    void note_interrupts_may_wait()
    {
        if (interrupts_may_wait())
            next_due_ = 0;
    }
    bool interrupts_may_wait() const { return keyboard_controller_.byte_to_load() || pic_.request_waiting(); }
    // A read of a port of the interrupt controller or the keyboard controller: the machine's turn
    // first (a waiting interrupt runs), and the microsecond of an ISA read.
    std::uint8_t read_interrupt_port(std::uint8_t (*read)(Machine&));
    void write_interrupt_controller(std::uint8_t value, bool data);
    void write_timer(std::uint8_t value, bool control);
    // A sequencer register other than the Map Mask: out of line, so that the Map Mask's write
    // needs no frame of its own.
    [[gnu::noinline]] static void write_other_sequencer_register(Machine& machine, std::uint8_t value);
    // Every device to its power-on values, the address map built, the BIOS's start-up mode set.
    void power_on();
    void map_range(const AddressRange& range);

    std::uint32_t poll_tick_count(unsigned byte) override;
    std::uint32_t poll_ticks_now();
    std::uint8_t poll_input_status();
    std::uint8_t status_polled_now(std::uint8_t value);  // value: 3DAh as of now
    void note_call() { spins_.note_call(); }
    // Ends the run on a stop or a host fault and presses the keys that came from the front end;
    // asked at every call into the machine, so the usual answer is inline.
    void take_inbox()
    {
        if (host_fault_ || inbox_.anything_waiting()) [[unlikely]]
            take_inbox_now();
    }
    void take_inbox_now();
    void press_key(const KeyStroke& key);
    void send_key(const KeyDefinition& key, bool pressed);
    // Runs the handlers of the requests the interrupt controller has for the CPU now.
    void take_interrupts();
    void run_handler(std::uint8_t vector, bool hardware);
    // Ends the run when vector would nest handlers past MaxInterruptNesting, naming the loop.
    [[noreturn]] void stop_interrupt_loop(std::uint8_t vector);
    // Whether every timer interrupt must run: a program hooked INT 08h or the user tick.
    bool timer_hooked() const;
    void follow_timer_hooks();
    void run_frame_sync();
    // Runs a front end's work in a wait; a fault of it is recorded and stops the run.
    template <typename Work>
    void run_host_work(Work&& work);
    // A step of a wait for a key that is not there yet: 1 ms on virtual time, 2 ms on real time.
    void wait_for_a_key();

    MachineConfig config_;
    // The clock: virtual_clock_ on virtual time, else the real clock (virtual_clock_ then stands
    // past every moment, for the turn's short cut).
    VirtualClock virtual_clock_;
    std::unique_ptr<RealClock> real_clock_owned_;
    Clock* clock_;
    RealClock* real_clock_ = nullptr;  // clock_, on real time
    Memory memory_;
    PageStore ram_ = PageStore(ConventionalLast + 1);
    MachineLog log_;
    Vga vga_{memory_, log_};
    Console console_{memory_, vga_};
    Bios bios_{memory_, vga_, console_, log_};
    BiosDataPage data_page_{ram_.data(), *this};
    Pit pit_;
    Speaker speaker_{pit_};
    Keyboard keyboard_;
    MouseDriver mouse_{memory_, vga_};
    KeyboardController keyboard_controller_;
    Pic pic_;
    InterruptVectors vectors_;
    Cpu cpu_;
    int handler_depth_ = 0;
    std::array<std::uint8_t, MaxInterruptNesting> handler_vectors_{};  // the vector of each level
    FarHeap heap_;
    CRandom c_random_;
    BiosTimer bios_timer_{pit_};
    SpinWatch spins_{memory_};
    // The read of the tick count in progress: the next byte it may take without a new poll, at
    // which count of the program's calls, and the value.
    unsigned tick_read_next_byte_ = 0;
    std::uint64_t tick_read_calls_ = 0;
    std::uint32_t tick_read_value_ = 0;
    std::optional<std::uint8_t> pending_scan_;  // the second half of an extended key read
    std::optional<Nanoseconds> last_key_read_ns_;
    Nanoseconds last_status_poll_ns_ = 0;
    Nanoseconds last_loop_turn_ns_ = -1;
    std::int64_t frames_ = 0;
    Nanoseconds next_sync_ns_ = 0;  // when the sync of frame frames_ begins, worked out once a frame
    std::vector<FrameListener*> listeners_;
    Scheduler scheduler_;
    Scheduler frame_scheduler_;  // the same, by frame number in place of the time
    int scheduled_keys_ = 0;
    bool logging_ports_ = false;
    static constexpr std::array<PortWrite, PortCount> logged_port_writes_ = [] {
        std::array<PortWrite, PortCount> all{};
        all.fill(write_logged);
        return all;
    }();
    const PortWrite* port_writes_ = port_tables().writes.data();
    std::vector<PortAccess> port_log_;
    // The turn's short cut: the moment before which no turn has anything to do (virtual time;
    // on real time the virtual clock stands past every moment): the earliest of the next frame sync, timer interrupt
    // and scheduled action, as the last wait worked it out, lowered by whatever became due since (note_due), and 0
    // while an interrupt request or something posted from another thread waits, or a wait is under way. Atomic,
    // as other threads' posts set it to 0.
    std::atomic<Nanoseconds> next_due_ = 0;
    int wait_depth_ = 0;

    HostInbox inbox_;
    RealTimeControls controls_{real_clock_};
    std::exception_ptr host_fault_;
};

// Binds a machine as the one the DOS-style free functions reach, for the binding's lifetime.
class MachineBinding {
public:
    explicit MachineBinding(Machine& machine);
    ~MachineBinding();
    MachineBinding(const MachineBinding&) = delete;
    MachineBinding& operator=(const MachineBinding&) = delete;

private:
    BoundMachine previous_;
};

inline Machine& bound_machine()
{
    if (bound.machine == nullptr) [[unlikely]]
        no_machine_running();
    return *bound.machine;
}

}  // namespace pc

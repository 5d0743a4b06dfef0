#pragma once
// The emulated PC: memory with its address map, the VGA, the BIOS, the timer, the keyboard and
// the DOS console, on one clock, wired together. The address map is address_map.h's table; the
// I/O map is the table of Machine::port_route (machine_ports.cpp).
//
// Time moves on in waits. A wait processes what falls due in it, in time order: the vertical sync
// of each frame (the CRTC start address is latched and frame listeners see the picture), events
// scheduled by the front end (scripted keys, snapshots) and the end of the run. A poll of the tick
// count or of input status 1 that follows another poll of the same register with no other
// memory or port access in between is a busy wait: the machine moves the clock on to the moment
// the value next changes (virtual time) or sleeps until then (real time), so spinning costs the
// host little. For the tick count this starts at the second such repeat: a loop's first re-read
// comes a microsecond after its first read and sees the same count, so a wait for 0 ticks ends
// at once instead of at the next tick. Every poll costs a microsecond of virtual time, as an ISA
// I/O read does.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "address_map.h"
#include "bios.h"
#include "clock.h"
#include "console.h"
#include "far_heap.h"
#include "keyboard.h"
#include "memory.h"
#include "pit.h"
#include "vga.h"
#include "zeroed_allocator.h"

namespace pc {

constexpr std::uint32_t ConventionalLast = address_range(Route::ram).last;
constexpr std::uint16_t DefaultHeapFirstSegment = 0x2000;  // DOS and the program take the first 128 KB
constexpr std::uint16_t HeapEndSegment = 0xA000;
constexpr Nanoseconds PollCostNs = ns_from_us(1);

struct MachineConfig {
    bool real_time = false;
    // On real time: run as virtual time up to this moment first (the window's --start-at).
    Nanoseconds real_time_from_ns = 0;
    HostTimer* host_timer = nullptr;          // on real time: the host's clock; none: its steady clock
    Nanoseconds time_of_day_ns = 0;           // when the machine starts, for the BIOS tick count
    std::optional<Nanoseconds> stop_at_ns;    // end the run at this moment
    std::FILE* console_output = stdout;       // where the DOS console's standard output goes
    std::uint16_t heap_first_segment = DefaultHeapFirstSegment;
};

enum class StopReason : std::uint8_t { requested, time_limit, no_more_keys };

// Thrown out of whatever the program is doing when the run must end (the window was closed, the
// time limit passed, a headless program waits for a key that will never come).
class MachineStopped : public std::exception {
public:
    explicit MachineStopped(StopReason reason) : reason_(reason) {}
    StopReason reason() const { return reason_; }
    const char* what() const noexcept override { return "the emulated machine was stopped"; }

private:
    StopReason reason_;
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
    void port_out(std::uint16_t port, std::uint8_t value);
    void interrupt(int number, const REGS& in, REGS& out);
    bool key_waiting();
    int read_key();  // waits for a key; 0 then the scan code for keys without ASCII
    void delay_ms(std::uint32_t ms);
    void write_console(std::string_view text) { note_call(); console_.write(text); }
    void clear_console() { note_call(); console_.clear_screen(); }
    FarHeap& heap() { return heap_; }

    // Time.
    Nanoseconds now() const { return clock_->now(); }
    bool virtual_time() const { return clock_->is_virtual(); }
    void wait_until(Nanoseconds time_ns);
    void sync() { wait_until(clock_->now()); }
    void schedule(Nanoseconds time_ns, std::function<void()> action);
    bool has_scheduled_keys() const { return scheduled_keys_ > 0; }
    void schedule_key(Nanoseconds time_ns, KeyStroke key);
    void add_frame_listener(FrameListener* listener) { listeners_.push_back(listener); }
    void remove_frame_listener(FrameListener* listener);
    std::int64_t frames_synced() const { return frames_; }

    // From any thread: the window's keys and its close.
    void post_key(KeyStroke key);
    void request_stop();
    // From any thread, on real time (nothing on virtual time): the speed of the emulated clock
    // against the host's, a pause, and while paused a step to the next frame's vertical sync.
    void set_speed(double speed);
    double speed() const;
    void set_paused(bool paused);
    bool paused() const;
    void step_frame();
    // When the program last read a key (none: never).
    std::optional<Nanoseconds> last_key_read_ns() const { return last_key_read_ns_; }

    // Inspection: reads without side effects.
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Vga& vga() { return vga_; }
    const Vga& vga() const { return vga_; }
    Console& console() { return console_; }
    const Console& console() const { return console_; }
    Keyboard& keyboard() { return keyboard_; }
    const Pit& pit() const { return pit_; }
    std::uint32_t tick_count() const override;
    bool midnight_passed() const override;
    Picture scan_out() const { return vga_.scan_out(); }
    void scan_out_rgb32(Picture& picture) const { vga_.scan_out_rgb32(picture); }
    void start_port_log() { port_log_.clear(), logging_ports_ = true; }
    const std::vector<PortAccess>& port_log() const { return port_log_; }
    std::uint8_t ram_byte(std::uint32_t linear) const { return memory_.peek8(linear); }

private:
    struct Scheduled {
        Nanoseconds time_ns;
        std::uint64_t order;
        std::function<void()> action;
        bool operator>(const Scheduled& other) const
        {
            return time_ns != other.time_ns ? time_ns > other.time_ns : order > other.order;
        }
    };
    // Spin detection for one polled register: the platform calls made up to its last poll, and
    // its bit in the memory's touched flags.
    struct PollWatch {
        std::uint8_t bit;
        std::uint64_t calls_after = ~std::uint64_t{0};
        bool repeated = false;  // the last poll already followed another one
        // A poll right after one that saw the value change is the first read of a new wait (a
        // Time_Delay called straight after another), not a spin: skipping to the next change
        // there would make each such wait one change too long.
        bool saw_change = false;
        std::uint32_t last_value = 0;
    };

    // A port of the I/O map: its number, what it is, and who answers a read or takes a write
    // (none: reads give FFh, writes are dropped).
    struct PortRoute {
        std::uint16_t port;
        std::string_view name;
        std::uint8_t (*read)(Machine&);
        void (*write)(Machine&, std::uint8_t);
        // A VGA register: a vertical sync already due passes before a write, so that the frame it
        // ends shows the state before (a start address written now is latched at the next sync).
        bool vga_register;
    };
    static const PortRoute* port_route(std::uint16_t port);
    void map_range(const AddressRange& range);

    std::uint32_t poll_tick_count() override;
    std::uint8_t poll_input_status();
    void note_call() { ++calls_; }
    // A poll is a busy wait when the last call into the machine was this register's own poll
    // and the program has touched no memory since.
    bool spinning(const PollWatch& watch) const
    {
        return calls_ == watch.calls_after + 1 && !memory_.touched_since(watch.bit);
    }
    void end_poll(PollWatch& watch)
    {
        watch.calls_after = calls_;
        memory_.clear_touched(watch.bit);
    }
    void take_inbox();
    void run_frame_sync();
    // A step of a wait for a key that is not there yet: 1 ms on virtual time, 2 ms on real time.
    void wait_for_a_key();

    MachineConfig config_;
    std::unique_ptr<Clock> clock_;
    RealClock* real_clock_ = nullptr;  // clock_, on real time
    Memory memory_;
    PageStore ram_ = PageStore(ConventionalLast + 1);
    Vga vga_{memory_};
    Console console_{memory_, vga_};
    Bios bios_{memory_, vga_, console_};
    BiosDataPage data_page_{memory_, ram_.data(), *this};
    Pit pit_;
    Keyboard keyboard_;
    FarHeap heap_;
    std::uint32_t start_ticks_ = 0;
    std::uint64_t calls_ = 0;
    PollWatch tick_watch_{0x01};
    PollWatch status_watch_{0x02};
    PollWatch key_watch_{0x04};
    // Key tests with nothing in between are also how a driver checks for ESC at test points
    // that follow each other; only a longer run of them is taken for a wait.
    static constexpr int KeySpinsBeforeWaiting = 8;
    int key_spins_ = 0;
    std::optional<std::uint8_t> pending_scan_;  // the second half of an extended key read
    std::optional<Nanoseconds> last_key_read_ns_;
    Nanoseconds last_status_poll_ns_ = 0;
    std::int64_t frames_ = 0;
    std::vector<FrameListener*> listeners_;
    std::priority_queue<Scheduled, std::vector<Scheduled>, std::greater<>> scheduled_;
    std::uint64_t schedule_order_ = 0;
    int scheduled_keys_ = 0;
    bool logging_ports_ = false;
    std::vector<PortAccess> port_log_;

    std::mutex inbox_mutex_;
    std::vector<KeyStroke> inbox_keys_;
    std::atomic<bool> inbox_waiting_{false};
    std::atomic<bool> stop_requested_{false};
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

Machine& bound_machine();

}  // namespace pc

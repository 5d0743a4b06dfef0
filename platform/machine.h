#pragma once
// The emulated PC: memory with its address map, the VGA, the BIOS, the timer, the keyboard and
// the DOS console, on one clock, wired together. The address map is address_map.h's table; the
// I/O map is the table of Machine::port_route (machine_ports.cpp).
//
// Time moves on in waits. A wait processes what falls due in it, in time order: the vertical sync
// of each frame (the CRTC start address is latched and frame listeners see the picture), events
// scheduled by the front end (scripted keys, snapshots) and the end of the run. Busy waits are
// told apart by the spin watch (spin_watch.h), which lets the clock move on to the next change.
// Every poll costs a microsecond of virtual time, as an ISA I/O read does.

#include <atomic>
#include <cstdint>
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
#include "c_random.h"
#include "clock.h"
#include "console.h"
#include "far_heap.h"
#include "keyboard.h"
#include "memory.h"
#include "pit.h"
#include "spin_watch.h"
#include "vga.h"
#include "zeroed_allocator.h"

namespace pc {

constexpr std::uint32_t ConventionalLast = address_range(Route::ram).last;
constexpr std::uint16_t DefaultHeapFirstSegment = 0x2000;  // DOS and the program take the first 128 KB
constexpr std::uint16_t HeapEndSegment = 0xA000;
constexpr Nanoseconds PollCostNs = ns_from_us(1);

struct MachineConfig {
    bool real_time = false;
    Nanoseconds time_of_day_ns = 0;           // when the machine starts, for the BIOS tick count
    std::optional<Nanoseconds> stop_at_ns;    // end the run at this moment
    std::uint16_t heap_first_segment = DefaultHeapFirstSegment;
};

enum class StopReason : std::uint8_t { requested, time_limit, no_more_keys, host_fault };

// Thrown out of whatever the program is doing when the run must end (the window was closed, the
// time limit passed, a headless program waits for a key that will never come, a front end's
// work in a wait failed: Machine::host_fault says how).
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
    CRandom& c_random() { return c_random_; }

    // Time.
    Nanoseconds now() const { return clock_->now(); }
    bool virtual_time() const { return clock_->is_virtual(); }
    void wait_until(Nanoseconds time_ns);
    void sync() { wait_until(clock_->now()); }
    void schedule(Nanoseconds time_ns, std::function<void()> action);
    void schedule_key(Nanoseconds time_ns, KeyStroke key);
    void add_frame_listener(FrameListener* listener) { listeners_.push_back(listener); }
    void remove_frame_listener(FrameListener* listener);
    std::int64_t frames_synced() const { return frames_; }

    // What failed in a scheduled action or a frame listener during a wait, if anything did (a
    // snapshot that cannot be written, a full disk under a recording). The fault is kept here and
    // the run stopped (StopReason::host_fault); the front end rethrows it once the program is out.
    std::exception_ptr host_fault() const { return host_fault_; }

    // From any thread: the window's keys and its close.
    void post_key(KeyStroke key);
    void request_stop();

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
    void note_call() { spins_.note_call(); }
    void take_inbox();
    void run_frame_sync();
    // Runs a front end's work in a wait; a fault of it is recorded and stops the run.
    template <typename Work>
    void run_host_work(Work&& work);
    // A step of a wait for a key that is not there yet: 1 ms on virtual time, 2 ms on real time.
    void wait_for_a_key();

    MachineConfig config_;
    std::unique_ptr<Clock> clock_;
    Memory memory_;
    PageStore ram_ = PageStore(ConventionalLast + 1);
    Vga vga_{memory_};
    Console console_{memory_, vga_};
    MachineLog log_;
    Bios bios_{memory_, vga_, console_, log_};
    BiosDataPage data_page_{ram_.data(), *this};
    Pit pit_;
    Keyboard keyboard_;
    FarHeap heap_;
    CRandom c_random_;
    std::uint32_t start_ticks_ = 0;
    SpinWatch spins_{memory_};
    std::optional<std::uint8_t> pending_scan_;  // the second half of an extended key read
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

Machine& bound_machine();

}  // namespace pc

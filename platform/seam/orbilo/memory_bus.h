#pragma once
// The memory bus: how an access reaches the real-mode address space of the emulated PC, 1 MiB
// seen through 256 pages of 4 KB. This is the part of memory the ported code's far pointers see;
// it looks pages up and nothing more. Which page is what (the address map) is the machine's, in
// memory.h, and only the machine maps pages.
//
// Each page is either plain bytes (a read and a write pointer into a backing store, as with RAM,
// ROM or chained display memory) or a device that sees every access to it. Unmapped pages read
// FFh and drop writes; ROM pages write into a junk page. So a plain access is one table look-up
// and one load or store, and no access can leave the emulated stores, whatever address it names.
//
// Linear addresses wrap at 1 MiB, as on an 8086 (or a later CPU with the A20 line off).
//
// A store into a plain page is a store of a Cell, a byte type of its own. C++ lets a store through
// unsigned char change any object, so the compiler would have to reload the page table, the bound
// machine and the program's far pointers after every pixel; a Cell store changes only Cells, and a
// run of stores keeps all of them in registers. Host code reads and writes the same bytes as
// unsigned char, which may access any object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace pc {

constexpr std::uint32_t AddressSpaceBytes = 1u << 20;
constexpr std::uint32_t AddressMask = AddressSpaceBytes - 1;
constexpr unsigned PageShift = 12;
constexpr std::uint32_t PageBytes = 1u << PageShift;
constexpr std::uint32_t PageOffsetMask = PageBytes - 1;
constexpr std::uint32_t PageCount = AddressSpaceBytes / PageBytes;

class Machine;

enum class Cell : std::uint8_t {};

// A device behind one or more pages. It gets the linear address of every access.
class MemoryDevice {
public:
    virtual ~MemoryDevice() = default;
    virtual std::uint8_t read8(std::uint32_t linear) = 0;
    virtual void write8(std::uint32_t linear, std::uint8_t value) = 0;
    // A 32-bit access that lies within one page comes here whole, so a device can give all four
    // bytes from one moment (the BIOS tick count is read this way).
    virtual std::uint32_t read32(std::uint32_t linear);
    virtual void fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count);
    // Inspection: the byte as a read would give it, without any side effect.
    virtual std::uint8_t peek8(std::uint32_t linear) const = 0;
    // Whether a read of this byte is a poll of a value the clock drives (the BIOS tick count):
    // the spin watch judges such reads itself, so they are not activity. Asked only of the
    // devices mapped with polled bytes.
    virtual bool polled(std::uint32_t /*linear*/) const { return false; }
};

class MemoryBus {
public:
    MemoryBus(const MemoryBus&) = delete;
    MemoryBus& operator=(const MemoryBus&) = delete;

    // A read may have effects (a device's read can poll the clock and so move time on): it is
    // not const. peek8 is the read without effects.
    std::uint8_t read8(std::uint32_t linear)
    {
        const std::uint32_t index = (linear & AddressMask) >> PageShift;
        const Page& page = pages_[index];
        const std::uint8_t* bytes = page.read;
        if (bytes == nullptr) [[unlikely]] {
            if (std::uint8_t* latches = page_latches_[index])
                return read_latching(page, latches, linear);
            note_read(page, linear & AddressMask);
            return page.device->read8(linear & AddressMask);
        }
        touched_ = AllWatchers;
        return bytes[linear & PageOffsetMask];
    }

    void write8(std::uint32_t linear, std::uint8_t value)
    {
        const std::uint32_t index = (linear & AddressMask) >> PageShift;
        Page& page = pages_[index];
        page.written = true;
        touched_ = AllWatchers;
        Cell* cells = page.write;
        if (cells == nullptr) [[unlikely]] {
            if (Cell* plane = *page_planes_[index]) {
                plane[planar_index(linear)] = Cell{value};
                return;
            }
            write_to_device(page, linear & AddressMask, value);
            return;
        }
        cells[linear & PageOffsetMask] = Cell{value};
    }

    std::uint32_t read32(std::uint32_t linear);

    // Byte runs over contiguous linear addresses (the caller splits at segment wraps).
    void fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count);
    void copy(std::uint32_t destination, std::uint32_t source, std::uint32_t count)
    {
        // The common case, a row of pixels, lies in plain memory at both ends, in one page or in
        // two whose stores are adjacent on the host, and does not overlap itself: one host copy.
        destination &= AddressMask;
        source &= AddressMask;
        Cell* out;
        const std::uint8_t* in;
        if (host_spans(destination, source, count, out, in)) [[likely]] {
            touched_ = AllWatchers;
            mark_written(destination, count);
            std::memcpy(out, in, count);
            return;
        }
        copy_runs(destination, source, count);
    }
    // A copy upward that leaves the destination's byte wherever the source byte is 0 (a sprite's
    // transparent colour): one host loop for the common case, byte by byte otherwise.
    void copy_skipping_zeros(std::uint32_t destination, std::uint32_t source, std::uint32_t count)
    {
        destination &= AddressMask;
        source &= AddressMask;
        Cell* out;
        const std::uint8_t* in;
        touched_ = AllWatchers;
        if (host_spans(destination, source, count, out, in)) [[likely]] {
            mark_written(destination, count);
            for (std::uint32_t i = 0; i < count; ++i)
                if (in[i] != 0)
                    out[i] = Cell{in[i]};
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i)
            if (const std::uint8_t value = read8(source + i); value != 0)
                write8(destination + i, value);
    }
    // Bytes from the host side (the program's own data) into the address space, routed as stores.
    void write_from(std::uint32_t destination, const std::uint8_t* source, std::uint32_t count);

    // Inspection without side effects, for tests, scan-out and front ends.
    std::uint8_t peek8(std::uint32_t linear) const;

    // The host bytes behind count bytes of plain memory from linear on, when they are one store
    // that takes writes (RAM), so that a translated program's near pointer may reach an object it
    // keeps in emulated memory; null where they are not. Stores through them are the program's
    // own, as its near stores are: no device sees them.
    std::uint8_t* plain_bytes(std::uint32_t linear, std::uint32_t count);

    // Whether the program touched memory since a watcher last looked, for the machine's spin
    // watch (spin_watch.h). Each access sets every watcher's bit with one store of a constant, so
    // the hot path gains no load and no dependency from it. (The bits have a type of their own
    // for the reason a Cell has.)
    enum class Watchers : std::uint8_t {};
    static constexpr Watchers AllWatchers{0xFF};
    bool touched_since(std::uint8_t watcher_bit) const
    {
        return (static_cast<std::uint8_t>(touched_) & watcher_bit) != 0;
    }
    void clear_touched(std::uint8_t watcher_bit)
    {
        touched_ = Watchers{static_cast<std::uint8_t>(static_cast<std::uint8_t>(touched_) & ~watcher_bit)};
    }

protected:
    MemoryBus() = default;  // a Memory (memory.h) maps every page before use
    ~MemoryBus() = default;

private:
    friend class Memory;  // the address map: the only code that maps pages

    // A device page has no stores (read and write are null): the hot paths test the store they
    // need, not a second field. A page may have a write store and no read store (display memory
    // that takes plain stores while every read loads the latches).
    struct Page {
        const std::uint8_t* read = nullptr;
        Cell* write = nullptr;
        MemoryDevice* device = nullptr;
        bool has_polled_bytes = false;  // ask the device which reads are polls
        bool written = true;            // a store reached the page since Memory::take_written last looked
    };

    // A store into a device's page. No device takes a turn of the machine on a store or a fill, so
    // no wait runs under one: the WebAssembly build, whose page unwinds the stack to pause at a
    // frame, leaves this call and fill out of that unwinding (host/web/CMakeLists.txt), which
    // spares the drawing loops of the ported code its cost. There it is a call of its own, and it
    // counts the stores under way, so that the page stops plainly should one ever take a turn.
#ifdef __EMSCRIPTEN__
    [[gnu::noinline]] static void write_to_device(Page& page, std::uint32_t linear, std::uint8_t value)
    {
        ++device_stores_under_way;
        page.device->write8(linear, value);
        --device_stores_under_way;
    }

public:
    static inline int device_stores_under_way = 0;

private:
#else
    static void write_to_device(Page& page, std::uint32_t linear, std::uint8_t value)
    {
        page.device->write8(linear, value);
    }
#endif

    // Marks the pages of count bytes from linear on as written (a run ends at its 64 KB segment,
    // so it spans 17 pages at most).
    void mark_written(std::uint32_t linear, std::uint32_t count)
    {
        if (count == 0)
            return;
        for (std::uint32_t page = linear >> PageShift; page <= (linear + count - 1) >> PageShift; ++page)
            pages_[page & (PageCount - 1)].written = true;
    }

    std::array<Page, PageCount> pages_{};
    // A page with plain stores and no read store whose reads also copy the four bytes of their
    // aligned word here (chained display memory and the VGA's latches: Memory::map_latched); the
    // device answers the rest (peeks, 32-bit reads). Kept beside the pages, which stay small.
    std::array<std::uint8_t*, PageCount> page_latches_{};
    // A device page of planar display memory whose stores, while its device says so, are byte
    // stores into one plane (the VGA's with chain-4 off, the Map Mask naming one plane and the
    // graphics controller replacing bytes): the device keeps the pointer this names at that
    // plane's first byte, and null while a store needs the device. Every other page names
    // no_plane_.
    std::array<Cell* const*, PageCount> page_planes_;
    static constexpr Cell* no_plane_ = nullptr;
    // Where byte A of a 64 KB window lies in such a plane: the four planes' bytes at one offset
    // are adjacent, in four runs of 64 KB by the offset's low two bits (the VGA's interleaved
    // store, vga.h).
    static constexpr std::uint32_t planar_index(std::uint32_t linear)
    {
        return ((linear & 3) << 16) + (linear & 0xFFFC);
    }
    std::array<std::uint8_t, PageBytes> unmapped_reads_{};  // all FFh, like an empty bus
    std::array<Cell, PageBytes> dropped_writes_{};          // ROM and unmapped writes land here

    void copy_runs(std::uint32_t destination, std::uint32_t source, std::uint32_t count);

    // The host bytes behind count bytes from linear on, through the page's read or write store,
    // when they are plain memory in one page or in two whose stores are adjacent; else null.
    // Shared stores (unmapped reads, dropped writes) are never adjacent to themselves, so a span
    // over them goes the page by page way.
    template <typename Byte>
    Byte* host_span(std::uint32_t linear, std::uint32_t count, Byte* Page::*store) const
    {
        const std::uint32_t index = linear >> PageShift;
        const std::uint32_t in_page = linear & PageOffsetMask;
        const Page& page = pages_[index];
        Byte* bytes = page.*store;
        if (bytes == nullptr)
            return nullptr;
        if (in_page + count > PageBytes) [[unlikely]] {
            if (in_page + count > 2 * PageBytes || index + 1 >= PageCount)
                return nullptr;
            const Page& next = pages_[index + 1];
            if (next.*store != bytes + PageBytes)
                return nullptr;
        }
        return bytes + in_page;
    }

    // Both ends of a copy as host bytes (see host_span), when both are plain and they do not
    // overlap: the case one host loop serves.
    bool host_spans(std::uint32_t destination, std::uint32_t source, std::uint32_t count, Cell*& out,
                    const std::uint8_t*& in) const
    {
        out = host_span(destination, count, &Page::write);
        in = host_span(source, count, &Page::read);
        const auto* out_bytes = reinterpret_cast<const std::uint8_t*>(out);
        return out != nullptr && in != nullptr && (out_bytes + count <= in || in + count <= out_bytes);
    }

    std::uint8_t read_latching(const Page& page, std::uint8_t* latches, std::uint32_t linear)
    {
        touched_ = AllWatchers;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.write);
        const std::uint32_t at = linear & PageOffsetMask;
        std::memcpy(latches, bytes + (at & ~3u), 4);
        return bytes[at];
    }

    void note_read(const Page& page, std::uint32_t linear)
    {
        if (!page.has_polled_bytes || !page.device->polled(linear))
            touched_ = AllWatchers;
    }

    Watchers touched_ = AllWatchers;
};

// The one machine instance that the ported code's free functions (far pointers, ports, BIOS,
// console) reach. A MachineBinding (machine.h) sets it for its lifetime.
struct BoundMachine {
    Machine* machine = nullptr;
    MemoryBus* memory = nullptr;  // the machine's memory, kept here so a far access is one load
};

extern BoundMachine bound;

// Ends the process with one line on standard error when the ported code reaches for the PC and
// none is bound (a library routine called before pc_run, or after it returned): the line names
// the routine, as far as the program's symbols tell, and says where library routines run.
[[noreturn]] void no_machine_running();
// The same for a library routine that is inline in its header, and so leaves no frame to be
// found by: it gives its own name.
[[noreturn]] void no_machine_running(const char* routine);

inline MemoryBus& bound_memory()
{
    if (bound.memory == nullptr) [[unlikely]]
        no_machine_running();
    return *bound.memory;
}

// The check an inline library routine makes first, so that the line names it.
[[gnu::always_inline]] inline void expect_machine(const char* routine)
{
    if (bound.memory == nullptr) [[unlikely]]
        no_machine_running(routine);
}

}  // namespace pc

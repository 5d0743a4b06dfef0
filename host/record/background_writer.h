#pragma once
// Hands blocks of bytes to a sink on a thread of its own, so that the emulation goes on while
// the kernel copies a frame into a file or a pipe. Blocks are a few slots of one fixed size that
// keep their bytes between uses: a caller fills the slot that next_block() gives, submits it,
// and may submit it again as it is; it changes the slot only after next_block() gives it again.
// A caller submits each block it takes before it takes the next.
//
// The slots are lent to the sink (byte_sink.h): a slot comes back from next_block() only once
// the sink no longer holds any of its bytes, and the slots are pages mapped for this writer
// alone, so that a reader still holding some when the writer goes keeps them as they were.
//
// A write that fails on the thread stops the writing; the error (a HostError) is thrown to the
// caller by its next call of next_block(), submit() or drain().

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "files/byte_sink.h"

namespace host {

class BackgroundWriter {
public:
    BackgroundWriter(ByteSink& sink, std::size_t block_bytes, std::size_t slots = 4);
    // Stops the thread; blocks not yet written are dropped (the run has failed).
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    struct Block {
        std::size_t slot;
        std::uint8_t* bytes;  // block_bytes of them
    };
    std::size_t slots() const { return slots_.size(); }

    // The next slot in turn, once no write of it is queued and the sink holds none of it.
    Block next_block();
    // Queues the first bytes of a slot, to be written repeats times.
    void submit(std::size_t slot, std::size_t bytes, std::int64_t repeats);
    // Waits until everything queued is written.
    void drain();

private:
    struct Job {
        std::size_t slot;
        std::size_t bytes;
        std::int64_t repeats;
    };

    // A slot's memory: anonymous pages of its own, unmapped (not handed back to the heap) when
    // it goes.
    class Pages {
    public:
        explicit Pages(std::size_t bytes);
        ~Pages();
        Pages(Pages&& other) noexcept;
        Pages(const Pages&) = delete;
        Pages& operator=(const Pages&) = delete;
        Pages& operator=(Pages&&) = delete;
        std::uint8_t* data() const { return data_; }
        std::size_t size() const { return size_; }

    private:
        std::uint8_t* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t mapped_ = 0;
    };

    void run();
    // With mutex_ held.
    void throw_if_failed();
    bool slot_free(std::size_t slot) const;
    void note_released(std::size_t held);  // the sink's held_bytes() just now

    ByteSink& sink_;
    std::vector<Pages> slots_;
    // Positions in the stream of bytes the thread has given the sink: the end of each slot's
    // latest write, and how far the sink has released (no longer holds) the stream.
    std::vector<std::uint64_t> slot_ends_;
    std::uint64_t sent_ = 0;
    std::uint64_t released_ = 0;
    std::vector<Job> queue_;  // oldest first; the front stays while it is being written
    // The slot next_block() waits for: the thread wakes it only when that slot is free (or the
    // queue is empty, or writing failed), not at every write.
    std::optional<std::size_t> awaited_slot_;
    std::size_t next_slot_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace host

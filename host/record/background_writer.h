#pragma once
// Hands blocks of bytes to a sink on a thread of its own, so that the emulation goes on while
// the kernel copies a frame into a file or a pipe. Blocks are a few slots of one fixed size that
// keep their bytes between uses: a caller fills the slot that next_block() gives, submits it,
// and may submit it again as it is; it changes the slot only after next_block() gives it again.
//
// A write that fails on the thread stops the writing; the error (a HostError) is thrown to the
// caller by its next call of next_block(), submit() or drain().

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "byte_sink.h"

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

    // The next slot in turn, once no write of it is queued.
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

    void run();
    void throw_if_failed();  // with mutex_ held

    ByteSink& sink_;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::vector<Job> queue_;  // oldest first; the front stays while it is being written
    std::size_t next_slot_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace host

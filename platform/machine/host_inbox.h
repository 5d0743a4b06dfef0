#pragma once
// What other threads hand the machine (the window's keys and its close), held until the thread
// that runs the program takes it at its next call into the machine.

#include <atomic>
#include <mutex>
#include <vector>

#include "bios/keyboard.h"

namespace pc {

class HostInbox {
public:
    // From any thread.
    void post_key(KeyStroke key)
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(key);
        keys_waiting_ = true;
    }
    void request_stop() { stop_requested_ = true; }

    // On the program's thread. Asked at every call into the machine, so the usual answer is
    // inline and takes no lock.
    bool anything_waiting() const
    {
        return stop_requested_.load(std::memory_order_relaxed) || keys_waiting_.load(std::memory_order_relaxed);
    }
    bool stop_requested() const { return stop_requested_; }
    // Hands each key posted since the last take to press, in order.
    template <typename Press>
    void take_keys(Press&& press)
    {
        if (!keys_waiting_)
            return;
        std::lock_guard lock(mutex_);
        for (const KeyStroke& key : keys_)
            press(key);
        keys_.clear();
        keys_waiting_ = false;
    }

private:
    std::mutex mutex_;
    std::vector<KeyStroke> keys_;
    std::atomic<bool> keys_waiting_{false};
    std::atomic<bool> stop_requested_{false};
};

}  // namespace pc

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
        attention_ = true;
    }
    void request_stop()
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        attention_ = true;
    }

    // On the program's thread. Asked at every call into the machine, so the usual answer is
    // inline and takes no lock.
    bool anything_waiting() const { return attention_.load(std::memory_order_relaxed); }
    bool stop_requested() const { return stop_requested_; }
    // Hands each key posted since the last take to press, in order.
    template <typename Press>
    void take_keys(Press&& press)
    {
        if (!attention_)
            return;
        std::lock_guard lock(mutex_);
        for (const KeyStroke& key : keys_)
            press(key);
        keys_.clear();
        attention_ = stop_requested_.load();
    }

private:
    std::mutex mutex_;  // keys_, and the two flags' changes
    std::vector<KeyStroke> keys_;
    std::atomic<bool> attention_{false};  // keys wait, or a stop was asked for
    std::atomic<bool> stop_requested_{false};
};

}  // namespace pc

#pragma once
// What other threads hand the machine (the window's keys and its close), held until the thread
// that runs the program takes it at its next call into the machine.

#include <atomic>
#include <mutex>
#include <vector>

#include "bios/keyboard.h"
#include "dos/mouse_driver.h"

namespace pc {

// A key of the keyboard going down or up, by its USB usage.
struct KeyEvent {
    int usage = 0;
    bool pressed = false;
};

class HostInbox {
public:
    // From any thread.
    void post_key(KeyStroke key)
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(key);
        attention_ = true;
    }
    void post_key_event(KeyEvent event)
    {
        std::lock_guard lock(mutex_);
        key_events_.push_back(event);
        attention_ = true;
    }
    void request_stop()
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        attention_ = true;
    }
    // The pointer: every change is kept, so that a click between two takes is not lost.
    void post_mouse(MouseInput input)
    {
        std::lock_guard lock(mutex_);
        mouse_.push_back(input);
        attention_ = true;
    }

    // On the program's thread. Asked at every call into the machine, so the usual answer is
    // inline and takes no lock.
    bool anything_waiting() const { return attention_.load(std::memory_order_relaxed); }
    // The same, ordered after the caller's own atomic stores before it (Machine::set_next_due).
    bool anything_posted() const { return attention_.load(); }
    bool stop_requested() const { return stop_requested_; }
    // Hands each keystroke, key event and pointer change posted since the last take to press,
    // event and move, each kind in order.
    template <typename Press, typename Event, typename Move>
    void take(Press&& press, Event&& event, Move&& move)
    {
        if (!attention_)
            return;
        std::lock_guard lock(mutex_);
        for (const KeyStroke& key : keys_)
            press(key);
        keys_.clear();
        for (const KeyEvent& key : key_events_)
            event(key);
        key_events_.clear();
        for (const MouseInput& input : mouse_)
            move(input);
        mouse_.clear();
        attention_ = stop_requested_.load();
    }

private:
    std::vector<KeyStroke> keys_;
    std::vector<KeyEvent> key_events_;
    std::vector<MouseInput> mouse_;
    std::mutex mutex_;  // the lists, and the two flags' changes
    std::atomic<bool> attention_{false};  // something was posted, or a stop was asked for
    std::atomic<bool> stop_requested_{false};
};

}  // namespace pc

#pragma once
// What the front end has the machine do at moments of virtual time (scripted keys, snapshots,
// the end of the run): actions in time order, those of one moment in the order they were given.

#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "machine/clock.h"

namespace pc {

class Scheduler {
public:
    void reset() { *this = Scheduler(); }
    void schedule(Nanoseconds time_ns, std::function<void()> action)
    {
        queue_.push(Entry{time_ns, order_++, std::move(action)});
    }
    // When the next action is due (never when none is).
    Nanoseconds next_time() const
    {
        return queue_.empty() ? std::numeric_limits<Nanoseconds>::max() : queue_.top().time_ns;
    }
    // Takes the next action out, to be run.
    std::function<void()> take_next()
    {
        std::function<void()> action = queue_.top().action;
        queue_.pop();
        return action;
    }

private:
    struct Entry {
        Nanoseconds time_ns;
        std::uint64_t order;
        std::function<void()> action;
        bool operator>(const Entry& other) const
        {
            return time_ns != other.time_ns ? time_ns > other.time_ns : order > other.order;
        }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
    std::uint64_t order_ = 0;
};

}  // namespace pc

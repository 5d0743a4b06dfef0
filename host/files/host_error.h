#pragma once
// Faults of the host side (files, display, encoders). They end a run as one line on standard
// error, "part: what went wrong: why", and a non-zero exit status.

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host

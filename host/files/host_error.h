#pragma once
// Faults of the host side (files, display, encoders). They end a run as one line on standard
// error, "part: what went wrong: why", and a non-zero exit status.

#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A message as the one line it must stay: a control character from a file name or an option's
// value (a newline, an escape sequence) is shown as \n, \t, \r or \xHH.
std::string one_line(std::string_view message);

}  // namespace host

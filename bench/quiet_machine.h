#pragma once
// The machine the benchmarks run on: virtual time, console output kept off standard output.

#include "machine.h"

namespace bench {

inline pc::MachineConfig quiet()
{
    pc::MachineConfig config;
    config.console_output = nullptr;
    return config;
}

}  // namespace bench

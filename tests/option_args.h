#pragma once
// The front end's options parsed from words as a shell would pass them, after the program's name.

#include <string>
#include <vector>

#include "options/options.h"

inline host::RunOptions parse_args(std::vector<std::string> args)
{
    args.insert(args.begin(), "orbilo");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return host::parse_options(static_cast<int>(argv.size()), argv.data());
}

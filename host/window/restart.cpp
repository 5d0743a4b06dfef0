#include "restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

std::string seconds_text(pc::Nanoseconds ns)
{
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09llds", static_cast<long long>(ns / 1'000'000'000),
                  static_cast<long long>(ns % 1'000'000'000));
    return text;
}

}  // namespace

std::string typed_keys_text(const std::vector<TypedKeyEvent>& keys)
{
    std::string text;
    for (const TypedKeyEvent& key : keys) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%c%02x@%s", key.pressed ? '+' : '-', static_cast<unsigned>(key.usage),
                      seconds_text(key.time_ns).c_str());
        text += (text.empty() ? "" : ",") + std::string(entry);
    }
    return text;
}

std::vector<std::string> restart_arguments(const SplitArguments& split, const RestartRequest& request)
{
    const auto dropped = [&request](std::string_view name) {
        if (name == "--start-at" || name == "--typed-keys")
            return true;
        for (const std::string& option : request.dropped)
            if (option == name)
                return true;
        return false;
    };
    std::vector<std::string> words{split.front_end.at(0)};
    for (std::size_t i = 1; i < split.front_end.size(); ++i) {
        const std::string_view word = split.front_end[i];
        const std::string_view name = word.substr(0, word.find('='));
        if (!dropped(name)) {
            words.emplace_back(word);
            continue;
        }
        // The value of "--speed F" is the next word; "--speed=F" carries its own.
        if (name.size() == word.size() && option_takes_value(name))
            ++i;
    }
    words.insert(words.end(), {"--start-at", seconds_text(request.start_at_ns)});
    if (!request.typed_keys.empty())
        words.insert(words.end(), {"--typed-keys", typed_keys_text(request.typed_keys)});
    words.insert(words.end(), request.added.begin(), request.added.end());
    words.emplace_back("--");
    for (std::size_t i = 1; i < split.program.size(); ++i)
        words.emplace_back(split.program[i]);
    return words;
}

std::string restart_program(const SplitArguments& split, const RestartRequest& request)
{
    std::vector<std::string> words = restart_arguments(split, request);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    // The same program file, whatever its name on the command line or the PATH.
    ::execv("/proc/self/exe", argv.data());
    return std::string("cannot start the program again to seek: ") + std::strerror(errno);
}

}  // namespace host

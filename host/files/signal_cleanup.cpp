#include "files/signal_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/host_error.h"

namespace host {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots through atomics");

// A slot is claimed (free -> filling), filled, then armed; the handler takes an armed slot
// (armed -> cleaning) before it reads the name, so a slot is never refilled under it.
enum SlotState : int { Free, Filling, Armed, Cleaning };

struct TemporarySlot {
    std::atomic<int> state{Free};
    int folder_fd = -1;
    char name[TemporaryNameMax + 1] = {};
};

// Enough for a run with hundreds of snapshots; each also holds two descriptors open.
constexpr std::size_t TemporarySlots = 1024;
constexpr std::size_t ChildSlots = 8;

std::array<TemporarySlot, TemporarySlots> temporaries;
std::array<std::atomic<pid_t>, ChildSlots> children{};

constexpr int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(CaughtSignals)];
bool caught[std::size(CaughtSignals)] = {};
struct sigaction previous_pipe_action;
std::atomic<bool> line_open{false};
int installed = 0;
char program[64] = "orbilo";

const char* signal_name(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// Appends text to line without going past its end; async-signal-safe.
void append(char* line, std::size_t& used, std::size_t capacity, const char* text)
{
    for (; *text != '\0' && used + 1 < capacity; ++text)
        line[used++] = *text;
}

// Stops the encoders and removes the temporaries registered; whether any file was removed.
// Async-signal-safe.
bool remove_unfinished()
{
    for (std::atomic<pid_t>& child : children) {
        const pid_t pid = child.exchange(0);
        if (pid <= 0)
            continue;
        // Killed and reaped before its file is removed: it can create nothing more after that.
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    bool removed = false;
    for (TemporarySlot& slot : temporaries) {
        int armed = Armed;
        if (slot.state.compare_exchange_strong(armed, Cleaning) && ::unlinkat(slot.folder_fd, slot.name, 0) == 0)
            removed = true;
    }
    return removed;
}

// "PROGRAM: WHY[; the unfinished output files were removed]" on standard error, in one write.
void say_ended(const char* why, bool removed)
{
    char line[256];
    std::size_t used = 0;
    if (line_open.load())
        append(line, used, sizeof line, "\n");
    append(line, used, sizeof line, program);
    append(line, used, sizeof line, ": ");
    append(line, used, sizeof line, why);
    if (removed)
        append(line, used, sizeof line, "; the unfinished output files were removed");
    line[used++] = '\n';
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line, used);
}

extern "C" void end_by_signal(int signal)
{
    char why[32] = "stopped by ";
    std::size_t used = std::strlen(why);
    append(why, used, sizeof why, signal_name(signal));
    why[used] = '\0';
    say_ended(why, remove_unfinished());

    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

}  // namespace

SignalCleanup::SignalCleanup(std::string_view program_name)
{
    if (installed++ > 0)
        return;
    const std::size_t length = std::min(program_name.size(), sizeof program - 1);
    std::memcpy(program, program_name.data(), length);
    program[length] = '\0';

    struct sigaction action {};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : CaughtSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(CaughtSignals); ++i) {
        ::sigaction(CaughtSignals[i], nullptr, &previous_actions[i]);
        // A shell without job control starts `COMMAND &` with SIGINT ignored, so that the
        // terminal's Ctrl-C meant for the script spares it. A run that leads its own process
        // group (setsid) is out of that terminal's reach: a SIGINT for it is sent on purpose.
        const bool own_group = CaughtSignals[i] == SIGINT && ::getpgrp() == ::getpid();
        caught[i] = previous_actions[i].sa_handler != SIG_IGN || own_group;
        if (caught[i])
            ::sigaction(CaughtSignals[i], &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_pipe_action);
}

SignalCleanup::~SignalCleanup()
{
    if (--installed > 0)
        return;
    for (std::size_t i = 0; i < std::size(CaughtSignals); ++i)
        if (caught[i])
            ::sigaction(CaughtSignals[i], &previous_actions[i], nullptr);
    ::sigaction(SIGPIPE, &previous_pipe_action, nullptr);
}

int remember_temporary(int folder_fd, std::string_view name)
{
    if (name.size() > TemporaryNameMax)
        throw HostError("a temporary name is too long: " + std::string(name));
    for (std::size_t i = 0; i < temporaries.size(); ++i) {
        TemporarySlot& slot = temporaries[i];
        int free = Free;
        if (!slot.state.compare_exchange_strong(free, Filling))
            continue;
        slot.folder_fd = folder_fd;
        std::memcpy(slot.name, name.data(), name.size());
        slot.name[name.size()] = '\0';
        slot.state.store(Armed);
        return static_cast<int>(i);
    }
    throw HostError("too many output files open at once");
}

void forget_temporary(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= temporaries.size())
        return;
    int armed = Armed;
    temporaries[static_cast<std::size_t>(slot)].state.compare_exchange_strong(armed, Free);
}

void note_line_open_on_stderr(bool open) { line_open.store(open); }

void end_at_once(const std::string& why)
{
    const bool removed = remove_unfinished();
    say_ended(why.c_str(), removed);
    std::_Exit(removed ? 1 : 0);
}

void fail_at_once(const std::string& why)
{
    say_ended(why.c_str(), remove_unfinished());
    std::_Exit(1);
}

int remember_child(pid_t pid)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        pid_t none = 0;
        if (children[i].compare_exchange_strong(none, pid))
            return static_cast<int>(i);
    }
    return -1;  // not stopped by a signal then, but still by its owner
}

void forget_child(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < children.size())
        children[static_cast<std::size_t>(slot)].store(0);
}

}  // namespace host

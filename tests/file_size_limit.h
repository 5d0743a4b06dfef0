#pragma once
// A lower limit on the size of the files the process writes, for the while it lives: a write past
// it fails with EFBIG ("File too large"), as on a full disk, without filling one.

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of ending the process
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
    bool set_ = false;
};

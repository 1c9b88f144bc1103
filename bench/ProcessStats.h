#pragma once
// What a running process costs, read from /proc: the CPU time of all its threads and their
// context switches (each wake-up of a sleeping thread is one). The benches take a Sample before
// and after a run and report the difference per second.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dravik::bench {

namespace fs = std::filesystem;

struct Sample {
    double cpuSeconds = 0;
    long switches = 0;
};

// utime + stime of a process, in seconds: sampled at the clock tick, so a process that wakes
// briefly a few dozen times a second is charged in whole ticks.
inline double TickCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14)
            utime = std::stol(f);
        if (i == 15)
            stime = std::stol(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The scheduler's own count of the time every thread of the process ran (nanoseconds, first
// field of each task's schedstat), in seconds; the tick-sampled figure where it is not there.
// Threads that end during a run take their time with them: the cases here start none.
inline double CpuSeconds(pid_t pid) {
    double total = 0;
    bool any = false;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) {
            total += double(ns) / 1e9;
            any = true;
        }
    }
    return any ? total : TickCpuSeconds(pid);
}

// Voluntary and involuntary context switches summed over every thread: each wake-up of a
// sleeping thread is one.
inline long Switches(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

inline Sample Take(pid_t pid) {
    return {CpuSeconds(pid), Switches(pid)};
}

}  // namespace dravik::bench

#pragma once
// Runs a program as a user runs it, for the benchmarks that time whole
// processes (start-up, frames): output discarded, wall time, peak memory and
// processor time measured per run.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProcessRun
{
    double milliseconds = 0;  // wall time from fork to exit
    long peakKilobytes = 0;   // maximum resident set
    long cpuMicroseconds = 0; // user + system of all its threads
};

// Runs arguments[0] with the rest; false unless it exits with 0. processors
// (optional) pins the child to those processors.
inline bool RunProcess(const std::vector<std::string>& arguments, ProcessRun* run,
                       const cpu_set_t* processors = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child must not flush a copy of this process's buffered output.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (processors)
            sched_setaffinity(0, sizeof(*processors), processors);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0 && dup2(null, STDOUT_FILENO) >= 0 && dup2(null, STDERR_FILENO) >= 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    if (run)
    {
        run->milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        run->peakKilobytes = usage.ru_maxrss;
        run->cpuMicroseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
                               usage.ru_stime.tv_usec;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

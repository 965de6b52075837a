#pragma once
// Runs a program as a user runs it, for the benchmarks that time whole
// processes (start-up, frames): output discarded, wall time, peak memory and
// processor time measured per run, on the same two processors for all.

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <cstdlib>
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
// (optional) pins the child to those processors; environment (optional,
// "NAME=value" each) is added to the child's; errorPath (optional) takes its
// standard error.
inline bool RunProcess(const std::vector<std::string>& arguments, ProcessRun* run,
                       const cpu_set_t* processors = nullptr, const std::vector<std::string>& environment = {},
                       const std::string& errorPath = "")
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
        for (const std::string& assignment : environment)
            putenv(const_cast<char*>(assignment.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        const int error = errorPath.empty() ? null : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null >= 0 && error >= 0 && dup2(null, STDOUT_FILENO) >= 0 && dup2(error, STDERR_FILENO) >= 0)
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

// The first two processors this process may use; count: how many were found.
inline cpu_set_t ChooseTwoProcessors(int& count)
{
    cpu_set_t chosen, allowed;
    CPU_ZERO(&chosen);
    count = 0;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && count < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &chosen);
            ++count;
        }
    return chosen;
}

// The median (in milliseconds, reported as nanoseconds) and the spread of
// the repetitions' values.
inline BenchmarkReport::Result SummarizeMilliseconds(std::vector<double> values)
{
    BenchmarkReport::Result result;
    if (values.empty())
        return result;
    // In repetition order, so that the report's ratios pair repetitions.
    for (double v : values)
        result.samples.push_back(v * 1e6);
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    result.nanoseconds = (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2) * 1e6;
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(n);
    double variance = 0;
    for (double v : values)
        variance += (v - mean) * (v - mean);
    result.cvPercent = n > 1 && mean != 0 ? std::sqrt(variance / double(n - 1)) / std::fabs(mean) * 100.0 : -1;
    return result;
}

inline long MedianOf(std::vector<long> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

#pragma once
// This process's memory as the kernel counts it, for benchmarks that measure
// a peak in the same run.

#include <cstring>
#include <fstream>
#include <string>

// A line of /proc/self/status ("VmHWM:" the peak, "VmRSS:" the current) in bytes.
inline double StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) * 1024.0;
    }
    return 0;
}

// The peak ("VmHWM:") starts again from what is resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

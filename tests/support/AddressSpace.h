// A process's address space held to a little above what it has mapped, so that a process that wants
// more runs out of memory for real, and soon, instead of taking the machine's memory first. What is
// mapped already counts, the sanitizers' shadow memory with it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport
{
// The bytes the process has mapped, as its address-space limit counts them.
inline long VirtualSize()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

// Limits the process to what it has mapped and the bytes more; false when the limit cannot be set.
inline bool LimitAddressSpace(std::size_t more)
{
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(VirtualSize()) + more;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
} // namespace testsupport

#pragma once

#include <atomic>

// Counts the allocations and mutex locks made on a thread while a `watch` lives on it. The
// counting replaces malloc and pthread_mutex_lock for the whole process (plug-ins loaded
// from bundles included), so only executables that link audiothreadwatch.cpp use it, and
// sanitizer builds, which replace them too, leave it out.
namespace audiothreadwatch
{
    extern std::atomic<int> allocations;
    extern std::atomic<int> locks;

    struct watch
    {
        watch();
        ~watch();
    };

    // Counts only events whose calling stack the filter accepts (nullptr: every event), so
    // that a host's own work, or a framework's, can be told from the code under test.
    // Allocations and locks each have their own filter.
    using stackfilter = bool (*) (void* const* frames, int count);
    void countonlywhen (stackfilter allocationfilter, stackfilter lockfilter);

    // Both counters back to zero after checking that they do see an allocation and a lock.
    bool selftest();
}

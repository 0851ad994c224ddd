/*
 * Stands in for the C library's allocation functions and pthread_mutex_lock, counting calls made
 * while a watch object lives on the calling thread and then passing them on to the real functions.
 * The watching flag belongs to each thread, but the counters and filters are shared by all of
 * them. A filter, if set, decides from the call stack whether an event counts. A watch doesn't
 * reset the counters; here only selftest does.
 */
#include "audiothreadwatch.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace
{
    thread_local bool watching = false;

    std::atomic<audiothreadwatch::stackfilter> allocationfilter { nullptr }, lockfilter { nullptr };

    // Whether the event counts: always, unless a filter looks at the calling stack. With
    // AUDIOTHREADWATCH_TRACE set, the first events that count print their stack to stderr.
    bool counts (const char* what, const std::atomic<audiothreadwatch::stackfilter>& filter)
    {
        static const bool tracing = std::getenv ("AUDIOTHREADWATCH_TRACE") != nullptr;
        const auto accept = filter.load();
        if (accept == nullptr && ! tracing)
            return true;
        watching = false; // backtrace may allocate on its first use
        void* frames[64];
        const int count = backtrace (frames, 64);
        // The innermost frames come first, so a filter meets this function and the replaced call
        // before the code that made it.
        const bool inside = accept == nullptr || accept (frames, count);
        static std::atomic<int> printed { 0 };
        // The limit of 12 is shared by all threads and by both kinds of event.
        if (inside && tracing && printed.fetch_add (1) < 12)
        {
            std::fprintf (stderr, "--- %s on a watched thread:\n", what);
            backtrace_symbols_fd (frames, count, 2);
        }
        watching = true;
        return inside;
    }
}

namespace audiothreadwatch
{
    std::atomic<int> allocations { 0 };
    std::atomic<int> locks { 0 };

    // A plain flag, not a depth: when an inner watch ends, watching ends for the whole thread.
    watch::watch() { watching = true; }
    watch::~watch() { watching = false; }

    // A null filter makes every event of its kind count.
    void countonlywhen (stackfilter countallocations, stackfilter countlocks)
    {
        allocationfilter = countallocations;
        lockfilter = countlocks;
    }

    bool selftest()
    {
        {
            const watch w;
            std::unique_ptr<int> probe (new int (1));
            std::mutex m;
            m.lock();
            m.unlock();
        }
        // Read after the block, when watching is off. Both counts above zero show that new and
        // std::mutex really reach the functions below; filters that refuse these calls make it
        // return false.
        const bool seen = allocations.load() > 0 && locks.load() > 0;
        allocations = 0;
        locks = 0;
        return seen;
    }
}

using audiothreadwatch::allocations;
using audiothreadwatch::locks;

extern "C"
{
    // glibc's own entry points. Calling malloc from the replacement would only call itself again.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        return __libc_realloc (p, size);
    }
    void* memalign (size_t alignment, size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** p, size_t alignment, size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        *p = __libc_memalign (alignment, size);
        return *p != nullptr ? 0 : 12;
    }
    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (watching && counts ("allocation", allocationfilter))
            ++allocations;
        return __libc_memalign (alignment, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // RTLD_NEXT skips this definition and finds the library's; the lookup is done once and
        // kept.
        static auto real = reinterpret_cast<int (*) (pthread_mutex_t*)> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (watching && counts ("lock", lockfilter))
            ++locks;
        return real (m);
    }
}

#include <atomic>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include "tests/support/harness.h"

// Calls made while `watching` is set on the current thread are counted.
namespace
{
    thread_local bool watching = false;
    std::atomic<int> allocations { 0 }, locks { 0 };

    struct watch
    {
        watch() { watching = true; }
        ~watch() { watching = false; }
    };
}

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        if (watching) ++allocations;
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        if (watching) ++allocations;
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        if (watching) ++allocations;
        return __libc_realloc (p, size);
    }
    void* memalign (size_t alignment, size_t size)
    {
        if (watching) ++allocations;
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** p, size_t alignment, size_t size)
    {
        if (watching) ++allocations;
        *p = __libc_memalign (alignment, size);
        return *p != nullptr ? 0 : 12;
    }
    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (watching) ++allocations;
        return __libc_memalign (alignment, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        static auto real = reinterpret_cast<int (*) (pthread_mutex_t*)> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (watching) ++locks;
        return real (m);
    }
}

namespace
{
    // Process blocks with parameter changes landing on the audio thread (our listener),
    // across a program glide, a monitor switch and every parameter's range.
    TEST (RealTime, ProcessBlockNeitherAllocatesNorLocks)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (48000, 512);
        auto source = harness::kicks (2, 48000, 48000.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // Sanity: the counters do see allocations and locks.
        {
            const watch w;
            std::unique_ptr<int> probe (new int (1));
            std::mutex m;
            m.lock();
            m.unlock();
        }
        ASSERT_GT (allocations.load(), 0);
        ASSERT_GT (locks.load(), 0);
        allocations = 0;
        locks = 0;

        p.presets[4].setvalue (potfreq, 0.0f);
        const juce::String ids[] = { "freq", "threshold", "attack", "release", "lowpass", "monitor", "dry", "wet" };
        for (int b = 0; b < 400; ++b)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source[(size_t) c].data() + (b % 90) * 512, 512);
            if (b == 50)
                p.setCurrentProgram (4);
            if (b >= 50 && p.isTimerRunning())
                p.timerCallback(); // the glide, as the message thread would run it between blocks

            const watch w;
            p.parameterChanged (ids[b % 8], (float) ((b * 37) % 101) / 100.0f);
            p.processBlock (buffer, midi);
        }
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (locks.load(), 0);
    }
}

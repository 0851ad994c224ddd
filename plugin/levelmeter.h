#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// The sub's mean amplitude for the editor's level history: the audio thread adds each
// block's samples, the editor takes the total and clears it. Sum and count travel as one
// 64-bit word, so a reader never pairs a sum and a count from different blocks, and a
// clear that lands while a block runs is never undone by that block.
class levelmeter
{
public:
    struct reading
    {
        float sum = 0.0f;
        int count = 0;
    };

    reading peek() const { return unpack (word.load (std::memory_order_acquire)); }

    // Reads the total and clears it in one step.
    reading take() { return unpack (word.exchange (0, std::memory_order_acq_rel)); }

    // The audio thread, after a block that started from `before` and ended at `after`. If
    // the total was taken meanwhile, only this block's share is left for the next reader.
    void add (reading before, reading after)
    {
        auto expected = pack (before);
        if (word.compare_exchange_strong (expected, pack (after), std::memory_order_acq_rel))
            return;
        // Only a take (to zero) can have come between.
        word.store (pack ({ after.sum - before.sum, after.count - before.count }), std::memory_order_release);
    }

    // Stores a reading as it is: for drawing a given level without running audio.
    void set (reading r) { word.store (pack (r), std::memory_order_release); }

private:
    static std::uint64_t pack (reading r)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &r.sum, sizeof bits);
        return (std::uint64_t) bits << 32 | (std::uint32_t) r.count;
    }

    static reading unpack (std::uint64_t w)
    {
        reading r;
        const auto bits = (std::uint32_t) (w >> 32);
        std::memcpy (&r.sum, &bits, sizeof bits);
        r.count = (int) (std::uint32_t) w;
        return r;
    }

    std::atomic<std::uint64_t> word { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};

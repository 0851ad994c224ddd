#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "parameters.h"

// Parameter changes arrive on any thread (automation on the audio thread, gestures,
// glides and state loads on the message thread). They are posted here and the audio
// thread applies them at the start of its next block, so the engine's own fields
// (smoothers, follower, filter) are only ever touched by the audio thread.
struct enginehandoff
{
    static constexpr int monitorbit = potcount;
    static_assert (monitorbit < 32, "one bit per pot and the monitor in the masks");

    enginehandoff()
    {
        const auto defaults = defaultpotvalues();
        for (const potindex k : allpots)
            potvalues[(size_t) k].store (defaults[(size_t) k]);
    }

    std::array<std::atomic<float>, potcount> potvalues {};
    std::atomic<float> monitortarget { controlfacts (monitorcontrol).defaultvalue };
    std::atomic<std::uint32_t> changed { 0 };
    std::atomic<std::uint32_t> jumps { 0 };

    void postpot (potindex k, float v)
    {
        potvalues[(size_t) k].store (v, std::memory_order_relaxed);
        changed.fetch_or (1u << (int) k, std::memory_order_release);
    }

    // Sets the value without a ramp, as a state load wants.
    void jumppot (potindex k, float v)
    {
        potvalues[(size_t) k].store (v, std::memory_order_relaxed);
        jumps.fetch_or (1u << (int) k, std::memory_order_release);
    }

    void postmonitor (float target)
    {
        monitortarget.store (target, std::memory_order_relaxed);
        changed.fetch_or (1u << monitorbit, std::memory_order_release);
    }

    void jumpmonitor (float value)
    {
        monitortarget.store (value, std::memory_order_relaxed);
        jumps.fetch_or (1u << monitorbit, std::memory_order_release);
    }

    float potvalue (potindex k) const { return potvalues[(size_t) k].load (std::memory_order_relaxed); }
    float monitor() const { return monitortarget.load (std::memory_order_relaxed); }
};

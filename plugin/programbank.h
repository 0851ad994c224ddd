#pragma once

#include <array>
#include <atomic>

#include "parameters.h"

// One program's storage. The values are atomics because parameter changes write the
// current program from whatever thread delivers them (the audio thread under automation)
// while the message thread glides, pastes, loads and saves.
struct programslot
{
    juce::String name;
    std::array<std::atomic<float>, potcount> values;

    programslot() { assign (pluginpreset {}); }

    pluginpreset get() const
    {
        pluginpreset p;
        p.name = name;
        for (size_t i = 0; i < values.size(); ++i)
            p.values[i] = values[i].load (std::memory_order_relaxed);
        return p;
    }

    void assign (const pluginpreset& p)
    {
        name = p.name;
        for (size_t i = 0; i < values.size(); ++i)
            values[i].store (p.values[i], std::memory_order_relaxed);
    }

    float value (int i) const { return values[(size_t) i].load (std::memory_order_relaxed); }
    void setvalue (int i, float v) { values[(size_t) i].store (v, std::memory_order_relaxed); }
};

constexpr int programcount = 20;

#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters.h"

constexpr int programcount = 20;

// The programs and the glide from one to the next. Selecting a program glides the pots
// there over about a third of a second; the pot values reach the host through `setpot`.
// Everything here runs on the message thread except `potchanged`, which parameter changes
// call from whatever thread delivers them (the audio thread under automation).
class programbank : private juce::Timer
{
public:
    // Sets a pot's parameter to a normalised value and tells the host.
    using setpotfunction = std::function<void (int pot, float value)>;

    programbank (juce::UndoManager& undo, setpotfunction setpot);
    ~programbank() override;

    static bool valid (int index) { return index >= 0 && index < programcount; }

    int current() const { return currentprogram.load(); }
    // Starts a glide to the program; an index outside the list selects nothing.
    void select (int index);
    // Makes the program current without a glide, as a state load does.
    void setcurrent (int index);
    // Stops a running glide where it is; the pots keep their present values.
    void endglide();
    // One step of the glide, as the timer takes it.
    void glidestep();
    bool gliding() const { return (double) glideprogress.load() >= 0.001; }

    // The editor's grab of a pot: it takes the pot out of the running glide and lets the
    // pot's changes into the program. Stays set until the next program change.
    void hold (int pot) { knobheld[(size_t) pot].store (true); }
    bool held (int pot) const { return knobheld[(size_t) pot].load(); }

    // A pot's parameter changed: the current program follows unless a glide moves the pot.
    void potchanged (int pot, float value);

    pluginpreset get (int program) const;
    float value (int program, int pot) const { return slots[(size_t) program].values[(size_t) pot].load (std::memory_order_relaxed); }
    void setvalue (int program, int pot, float v) { slots[(size_t) program].values[(size_t) pot].store (v, std::memory_order_relaxed); }
    juce::String name (int program) const { return slots[(size_t) program].name; }
    // A line feed would split the name over two lines of the saved state.
    void rename (int program, const juce::String& name) { slots[(size_t) program].name = name.replaceCharacter ('\n', ' '); }

    // Sends the current program's values to the parameters.
    void sendcurrent();

private:
    friend struct okaveltestview;

    void timerCallback() override { glidestep(); }

    // Values are atomics because parameter changes write the current program from any thread.
    struct slot
    {
        juce::String name;
        std::array<std::atomic<float>, potcount> values;
    };

    juce::UndoManager& undomanager;
    setpotfunction setpot;
    std::array<slot, programcount> slots;
    std::atomic<int> currentprogram { 0 };
    std::array<float, potcount> glidevalues {};
    std::atomic<float> glideprogress { 0.0f };
    // Not only while the knob is held: set by the grab, cleared by the next program change.
    std::array<std::atomic<bool>, potcount> knobheld {};
};

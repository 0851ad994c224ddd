#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../framework/dovetail_utf8.h"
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

    // Takes a pot out of the running glide and lets its changes into the program: the
    // editor's grab does this, and so does any change that does not come from the glide.
    // Stays set until the next program change.
    void hold (int pot) { knobheld[(size_t) pot].store (true); }
    bool held (int pot) const { return knobheld[(size_t) pot].load(); }

    // A pot's parameter changed. The glide's own steps (and a host's late echo of them) leave
    // the program alone; any other change is final: it holds the pot and lands in the program,
    // so a glide never overrides host automation or a value just set.
    void potchanged (int pot, float value);

    pluginpreset get (int program) const;
    // Names and values a program as a whole, as a state load does.
    void set (int program, const pluginpreset& preset);
    float value (int program, int pot) const { return slots[(size_t) program].values[(size_t) pot].load (std::memory_order_relaxed); }
    void setvalue (int program, int pot, float v) { slots[(size_t) program].values[(size_t) pot].store (v, std::memory_order_relaxed); }
    juce::String name (int program) const { return slots[(size_t) program].name; }
    // A line feed would split the name over two lines of the saved state, and bytes that are
    // not UTF-8 would make the state's writer miscount the name.
    void rename (int program, const juce::String& name) { slots[(size_t) program].name = dovetail_valid_utf8 (name).replaceCharacter ('\n', ' '); }

    // Sends the current program's values to the parameters.
    void sendcurrent();

private:
    friend struct okaveltestview;

    void timerCallback() override { glidestep(); }

    // Sets a pot for the glide, remembering the value so its echo is known for the glide's own.
    void glideto (int pot, float value);
    bool glidewrote (int pot, float value) const;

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
    // Pots out of the glide (`hold`): set by the grab or a change from outside the glide,
    // cleared by the next program change.
    std::array<std::atomic<bool>, potcount> knobheld {};

    // The last values the glide set on each pot. A VST3 host hands the plug-in's own changes
    // back to it with the next block, by which time the glide may have moved on a step.
    static constexpr int rememberedsteps = 4;
    std::array<std::array<std::atomic<float>, rememberedsteps>, potcount> glidewrites;
    std::array<int, potcount> nextglidewrite {};
};

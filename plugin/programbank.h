#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../framework/dovetail_utf8.h"
#include "parameters.h"

constexpr int programcount = 20;

// The glide from one program to the next: each tick of its timer takes the same share of
// every pot's remaining distance, and once less than `glideend` of it remains the pots land
// on the program's values.
namespace glide
{
    constexpr int tickms = 33;
    constexpr float remainingpertick = 0.64f;
    constexpr float sharepertick = 1.0f - remainingpertick;
    static_assert (sharepertick == 0.36f);
    constexpr double end = 0.001;

    // The tick on which the pots land: the timer stops there.
    constexpr int landingtick()
    {
        int tick = 0;
        for (float remaining = 1.0f; (double) remaining >= end; remaining *= remainingpertick)
            ++tick;
        return tick;
    }
    static_assert (landingtick() == 16 && landingtick() * tickms == 528, "the glide takes about half a second, as its comment says");
}

// The programs and the glide from one to the next. Selecting a program glides the pots
// there over about half a second (sixteen ticks of 33 ms); the pot values reach the host
// through `setpot`.
// Everything here runs on the message thread except `potchanged`, which parameter changes
// call from whatever thread delivers them (the audio thread under automation).
class programbank : private juce::Timer
{
public:
    // Sets a pot's parameter to a normalised value and tells the host.
    using setpotfunction = std::function<void (potindex pot, float value)>;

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
    bool gliding() const { return (double) glideprogress.load() >= glide::end; }

    // Takes a pot out of the running glide and lets its changes into the program: the
    // editor's grab does this, and so does any change that does not come from the glide.
    // Stays set until the next program change.
    void hold (potindex pot) { knobheld[(size_t) pot].store (true); }
    bool held (potindex pot) const { return knobheld[(size_t) pot].load(); }

    // A pot's parameter changed. The glide's own steps (and a host's late echo of them) leave
    // the program alone; any other change is final: it holds the pot and lands in the program,
    // so a glide never overrides host automation or a value just set.
    void potchanged (potindex pot, float value);

    pluginpreset get (int program) const;
    // Names and values a program as a whole, as a state load does.
    void set (int program, const pluginpreset& preset);
    float value (int program, potindex pot) const { return slots[(size_t) program].values[(size_t) pot].load (std::memory_order_relaxed); }
    void setvalue (int program, potindex pot, float v) { slots[(size_t) program].values[(size_t) pot].store (v, std::memory_order_relaxed); }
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
    void glideto (potindex pot, float value);
    bool glidewrote (potindex pot, float value) const;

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

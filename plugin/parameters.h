#pragma once

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../framework/dovetail_unitsparameter.h"
#include "parametercurves.h"
#include "parametertexts.h"

// Everything the plug-in knows about each parameter, one row each, in the order hosts see
// them (which is also the order of the controls in the editor). The parameter layout, the
// host texts, the editor's controls, labels and help, the engine's smoothers, the
// renderer's options and --list-params, the tests' reference engine and the README's table
// all come from here. Adding a parameter is one row here, its pot index below, and its
// use in the engine (and in the tests' reference engine, which a test holds to it).

// Pot indexes: the order of the values in a program, in the saved state and in preset text.
enum potindex { potfreq, potthreshold, potattack, potrelease, potlowpass, potdry, potwet, potcount };

struct parameterfacts
{
    const char* id;
    const char* name;       // as hosts show it
    const char* editorname; // as the editor's undo history names it
    int pot;                // index of the value in a program; notapot for the monitor switch
    float defaultvalue;     // normalised
    float smoothtime;       // seconds over which the engine ramps a change; 0 applies it at once
    // Normalised value to the physical unit the engine uses, at the engine's precision.
    double (*curve) (float v);
    juce::String (*totext) (float v, int maximumlength);
    float (*fromtext) (const juce::String& text);
    // What the editor draws on the control; null where it draws nothing.
    juce::String (*label) (float v);
    const char* help;
    int column, row; // position in the editor's grid of controls
    // The unit LV2 hosts show the value in; none for the switch, which is a toggle.
    dovetail_portunits portunits;
    // The unit words `fromtext` reads after a number, space-separated ("khz k" scale by a
    // thousand); the renderer takes a number only bare or with one of these.
    const char* textunits = "";

    constexpr bool isswitch() const { return pot < 0; }
};

constexpr int notapot = -1;

// The units LV2 hosts show the values in (the switch is a toggle, with no unit).
namespace ports
{
    inline constexpr const char* hz = "http://lv2plug.in/ns/extensions/units#hz";
    inline constexpr const char* db = "http://lv2plug.in/ns/extensions/units#db";
    inline constexpr const char* ms = "http://lv2plug.in/ns/extensions/units#ms";
    inline constexpr const char* coef = "http://lv2plug.in/ns/extensions/units#coef";

    inline constexpr dovetail_portunits frequency { hz, 20.0f, 100.0f, portcurves::frequencyhz, portcurves::frequencyfromhz, true };
    inline constexpr dovetail_portunits threshold { db, -96.0f, -3.0f, portcurves::thresholddb, portcurves::thresholdfromdb, false, "Off", 0.0f };
    inline constexpr dovetail_portunits attack { ms, 50.0f, 500.0f, portcurves::attackms, portcurves::attackfromms };
    inline constexpr dovetail_portunits release { ms, 150.0f, 1500.0f, portcurves::releasems, portcurves::releasefromms };
    inline constexpr dovetail_portunits lowpass { hz, 100.0f, 20000.0f, portcurves::cutoffhz, portcurves::cutofffromhz, true, "Off", 1.0f };
    inline constexpr dovetail_portunits gain { coef, 0.0f, 1.0f, portcurves::gain, portcurves::fromgain };
    inline constexpr dovetail_portunits toggle {};
}

// Every pot, and the monitor switch.
inline constexpr std::array<parameterfacts, potcount + 1> parametertable { {
    { "freq", "Frequency", "Frequency", potfreq, 0.58f, 0.001f, curves::frequencyhz, tofreq, fromfreq, labelfreq, "Frequency of the sub-oscillator",
      0, 0, ports::frequency, "hz" },
    { "threshold", "Threshold", "Threshold", potthreshold, 0.02f, 0.0f, curves::thresholdgain, tothreshold, fromthreshold, labelthreshold,
      "Threshold for side-chain signal detection", 0, 1, ports::threshold, "db" },
    { "attack", "Attack", "Attack", potattack, 0.17f, 0.0f, curves::attackms, toattack, fromattack, labelattack,
      "Attack time of envelope follower controlling the sub-oscillator", 0, 2, ports::attack, "ms" },
    { "release", "Release", "Release", potrelease, 0.18f, 0.0f, curves::releasems, torelease, fromrelease, labelrelease,
      "Release time of envelope follower controlling the sub-oscillator", 0, 3, ports::release, "ms" },
    { "lowpass", "Sidechain lowpass", "Sidechain lowpass", potlowpass, 0.0f, 0.0f, curves::cutoffhz, tocutoff, fromcutoff, labelcutoff,
      "Low-pass filter cutoff removing higher frequencies from the side-chain signal controlling the envelope follower", 1, 0, ports::lowpass,
      "hz khz k" },
    { "monitor", "Monitor sidechain", "Monitor Sidechain", notapot, 0.0f, 0.01f, curves::linear, toswitch, fromswitch, nullptr,
      "Listen to side-chain signal controlling the envelope follower", 1, 1, ports::toggle },
    { "dry", "Dry", "Dry", potdry, 1.0f, 0.001f, curves::linear, tonormalized, fromnormalized, nullptr, "Gain of the original signal", 1, 2,
      ports::gain },
    { "wet", "Wet", "Wet", potwet, 0.18f, 0.01f, curves::linear, tonormalized, fromnormalized, nullptr, "Gain of the sub-oscillator", 1, 3,
      ports::gain },
} };

inline constexpr int parametercount = (int) parametertable.size();
constexpr int monitorcontrol = 5;
inline constexpr const char* monitorid = parametertable[monitorcontrol].id;

// Each pot index in exactly one row, the monitor switch the one row without: a row added
// without its index (or an index without its row) fails to build here rather than leaving
// a pot that nothing sets.
constexpr bool everypotinonerow()
{
    int switches = 0;
    for (const auto& facts : parametertable)
    {
        if (facts.id == nullptr || facts.pot < notapot || facts.pot >= potcount)
            return false;
        switches += facts.isswitch() ? 1 : 0;
    }
    for (int k = 0; k < potcount; ++k)
    {
        int rows = 0;
        for (const auto& facts : parametertable)
            rows += facts.pot == k ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return switches == 1 && parametertable[monitorcontrol].isswitch();
}
static_assert (everypotinonerow(), "every pot index in one row of the table, and one monitor switch at monitorcontrol");

// The row of pot k.
constexpr const parameterfacts& potfacts (int k)
{
    for (const auto& facts : parametertable)
        if (facts.pot == k)
            return facts;
    return parametertable[monitorcontrol];
}

// The row (host index and editor control) of pot k.
constexpr int controlofpot (int k)
{
    for (int c = 0; c < (int) parametertable.size(); ++c)
        if (parametertable[(size_t) c].pot == k)
            return c;
    return -1;
}

// The controls the editor draws a value label on: the leading rows that have a label.
constexpr int labelledcontrolcount()
{
    int n = 0;
    while (n < (int) parametertable.size() && parametertable[(size_t) n].label != nullptr)
        ++n;
    for (int c = n; c < (int) parametertable.size(); ++c)
        if (parametertable[(size_t) c].label != nullptr)
            return -1; // a labelled row after an unlabelled one: the editor would miss it
    return n;
}
static_assert (labelledcontrolcount() >= 0, "the labelled rows come first in the table");

// The pots the engine ramps (those with a smoothing time), in pot order.
constexpr int rampedpotcount()
{
    int n = 0;
    for (int k = 0; k < potcount; ++k)
        n += potfacts (k).smoothtime > 0.0f ? 1 : 0;
    return n;
}

inline constexpr std::array<int, rampedpotcount()> rampedpots = [] {
    std::array<int, rampedpotcount()> pots {};
    size_t n = 0;
    for (int k = 0; k < potcount; ++k)
        if (potfacts (k).smoothtime > 0.0f)
            pots[n++] = k;
    return pots;
}();

constexpr std::array<float, potcount> defaultpotvalues()
{
    std::array<float, potcount> values {};
    for (int k = 0; k < potcount; ++k)
        values[(size_t) k] = potfacts (k).defaultvalue;
    return values;
}

// One complete set of pot values, normalised: the current values and each program.
struct pluginpreset
{
    juce::String name;
    std::array<float, potcount> values = defaultpotvalues();
};

juce::AudioProcessorValueTreeState::ParameterLayout makeparameterlayout();

#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../framework/dovetail_unitsparameter.h"
#include "parametercurves.h"
#include "parameterindexes.h"
#include "parametertexts.h"

// Everything the plug-in knows about each parameter, one row each, in the order hosts see
// them (which is also the order of the controls in the editor). The parameter layout, the
// host texts, the editor's controls, labels and help, the engine's smoothers, the
// renderer's options and --list-params, the tests' reference engine and the README's table
// all come from here. Adding a parameter takes more than its row: a pot also changes the
// saved state and preset text formats (a line per program, a field) and their version;
// ARCHITECTURE.md, "Adding a parameter", lists every step and the tests that guard it.

struct parameterfacts
{
    const char* id;
    const char* name;       // as hosts show it
    const char* editorname; // as the editor's undo history names it
    potindex pot;           // index of the value in a program; notapot for the monitor switch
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

    constexpr bool isswitch() const { return pot == notapot; }
};

// The units LV2 hosts show the values in (the switch is a toggle, with no unit).
namespace ports
{
    inline constexpr const char* hz = "http://lv2plug.in/ns/extensions/units#hz";
    inline constexpr const char* db = "http://lv2plug.in/ns/extensions/units#db";
    inline constexpr const char* ms = "http://lv2plug.in/ns/extensions/units#ms";
    inline constexpr const char* coef = "http://lv2plug.in/ns/extensions/units#coef";

    inline constexpr dovetail_portunits frequency { .unituri = hz,
                                                    .minimum = 20.0f,
                                                    .maximum = 100.0f,
                                                    .toport = portcurves::frequencyhz,
                                                    .fromport = portcurves::frequencyfromhz,
                                                    .scale = dovetail_portscale::logarithmic };
    inline constexpr dovetail_portunits threshold { .unituri = db,
                                                    .minimum = -96.0f,
                                                    .maximum = -3.0f,
                                                    .toport = portcurves::thresholddb,
                                                    .fromport = portcurves::thresholdfromdb,
                                                    .namedlabel = "Off",
                                                    .namedvalue = 0.0f };
    inline constexpr dovetail_portunits attack {
        .unituri = ms, .minimum = 50.0f, .maximum = 500.0f, .toport = portcurves::attackms, .fromport = portcurves::attackfromms
    };
    inline constexpr dovetail_portunits release {
        .unituri = ms, .minimum = 150.0f, .maximum = 1500.0f, .toport = portcurves::releasems, .fromport = portcurves::releasefromms
    };
    inline constexpr dovetail_portunits lowpass { .unituri = hz,
                                                  .minimum = 100.0f,
                                                  .maximum = 20000.0f,
                                                  .toport = portcurves::cutoffhz,
                                                  .fromport = portcurves::cutofffromhz,
                                                  .scale = dovetail_portscale::logarithmic,
                                                  .namedlabel = "Off",
                                                  .namedvalue = 1.0f };
    inline constexpr dovetail_portunits gain {
        .unituri = coef, .minimum = 0.0f, .maximum = 1.0f, .toport = portcurves::gain, .fromport = portcurves::fromgain
    };
    inline constexpr dovetail_portunits toggle {};
}

// Every pot, and the monitor switch.
inline constexpr std::array<parameterfacts, potcount + 1> parametertable { {
    { .id = "freq",
      .name = "Frequency",
      .editorname = "Frequency",
      .pot = potfreq,
      .defaultvalue = 0.58f,
      .smoothtime = 0.001f,
      .curve = curves::frequencyhz,
      .totext = tofreq,
      .fromtext = fromfreq,
      .label = labelfreq,
      .help = "Frequency of the sub-oscillator",
      .column = 0,
      .row = 0,
      .portunits = ports::frequency,
      .textunits = "hz" },
    { .id = "threshold",
      .name = "Threshold",
      .editorname = "Threshold",
      .pot = potthreshold,
      .defaultvalue = 0.02f,
      .smoothtime = 0.0f,
      .curve = curves::thresholdgain,
      .totext = tothreshold,
      .fromtext = fromthreshold,
      .label = labelthreshold,
      .help = "Threshold for side-chain signal detection",
      .column = 0,
      .row = 1,
      .portunits = ports::threshold,
      .textunits = "db" },
    { .id = "attack",
      .name = "Attack",
      .editorname = "Attack",
      .pot = potattack,
      .defaultvalue = 0.17f,
      .smoothtime = 0.0f,
      .curve = curves::attackms,
      .totext = toattack,
      .fromtext = fromattack,
      .label = labelattack,
      .help = "Attack time of envelope follower controlling the sub-oscillator",
      .column = 0,
      .row = 2,
      .portunits = ports::attack,
      .textunits = "ms" },
    { .id = "release",
      .name = "Release",
      .editorname = "Release",
      .pot = potrelease,
      .defaultvalue = 0.18f,
      .smoothtime = 0.0f,
      .curve = curves::releasems,
      .totext = torelease,
      .fromtext = fromrelease,
      .label = labelrelease,
      .help = "Release time of envelope follower controlling the sub-oscillator",
      .column = 0,
      .row = 3,
      .portunits = ports::release,
      .textunits = "ms" },
    { .id = "lowpass",
      .name = "Sidechain lowpass",
      .editorname = "Sidechain lowpass",
      .pot = potlowpass,
      .defaultvalue = 0.0f,
      .smoothtime = 0.0f,
      .curve = curves::cutoffhz,
      .totext = tocutoff,
      .fromtext = fromcutoff,
      .label = labelcutoff,
      .help = "Low-pass filter cutoff removing higher frequencies from the side-chain signal controlling the envelope follower",
      .column = 1,
      .row = 0,
      .portunits = ports::lowpass,
      .textunits = "hz khz k" },
    { .id = "monitor",
      .name = "Monitor sidechain",
      .editorname = "Monitor Sidechain",
      .pot = notapot,
      .defaultvalue = 0.0f,
      .smoothtime = 0.01f,
      .curve = curves::linear,
      .totext = toswitch,
      .fromtext = fromswitch,
      .label = nullptr,
      .help = "Listen to side-chain signal controlling the envelope follower",
      .column = 1,
      .row = 1,
      .portunits = ports::toggle },
    { .id = "dry",
      .name = "Dry",
      .editorname = "Dry",
      .pot = potdry,
      .defaultvalue = 1.0f,
      .smoothtime = 0.001f,
      .curve = curves::linear,
      .totext = tonormalized,
      .fromtext = fromnormalized,
      .label = nullptr,
      .help = "Gain of the original signal",
      .column = 1,
      .row = 2,
      .portunits = ports::gain },
    { .id = "wet",
      .name = "Wet",
      .editorname = "Wet",
      .pot = potwet,
      .defaultvalue = 0.18f,
      .smoothtime = 0.01f,
      .curve = curves::linear,
      .totext = tonormalized,
      .fromtext = fromnormalized,
      .label = nullptr,
      .help = "Gain of the sub-oscillator",
      .column = 1,
      .row = 3,
      .portunits = ports::gain },
} };

inline constexpr int parametercount = (int) parametertable.size();

constexpr bool iscontrol (controlindex c) { return (int) c >= 0 && (int) c < parametercount; }

// The row of control c.
constexpr const parameterfacts& controlfacts (controlindex c) { return parametertable[(size_t) c]; }

// Every pot in pot order, and every control in the table's order, to loop over.
inline constexpr std::array<potindex, potcount> allpots = [] {
    std::array<potindex, potcount> pots {};
    for (int k = 0; k < potcount; ++k)
        pots[(size_t) k] = potindex { k };
    return pots;
}();
inline constexpr std::array<controlindex, parametercount> allcontrols = [] {
    std::array<controlindex, parametercount> controls {};
    for (int c = 0; c < parametercount; ++c)
        controls[(size_t) c] = controlindex { c };
    return controls;
}();

// The control of the monitor switch: the one row without a pot.
constexpr controlindex findmonitorcontrol()
{
    for (const controlindex c : allcontrols)
        if (controlfacts (c).isswitch())
            return c;
    return notacontrol;
}
constexpr controlindex monitorcontrol = findmonitorcontrol();
inline constexpr const char* monitorid = controlfacts (monitorcontrol).id;

// Parameter IDs to controls, sorted by ID when the code is compiled: a parameter change finds
// its row by a binary search, on whatever thread delivers it, without comparing every ID.
struct idcontrol
{
    std::string_view id;
    controlindex control;
};

inline constexpr std::array<idcontrol, parametercount> controlsbyid = [] {
    std::array<idcontrol, parametercount> table {};
    for (const controlindex c : allcontrols)
        table[(size_t) c] = { controlfacts (c).id, c };
    std::sort (table.begin(), table.end(), [] (const idcontrol& a, const idcontrol& b) { return a.id < b.id; });
    return table;
}();

// The control (host index, table row) of a parameter ID; notacontrol for an ID that is none
// of ours.
constexpr controlindex controlofid (std::string_view id)
{
    const auto found =
        std::lower_bound (controlsbyid.begin(), controlsbyid.end(), id, [] (const idcontrol& row, std::string_view key) { return row.id < key; });
    return found != controlsbyid.end() && found->id == id ? found->control : notacontrol;
}
constexpr bool everyidfindsitsrow()
{
    for (const controlindex c : allcontrols)
        if (controlofid (controlfacts (c).id) != c)
            return false;
    return controlofid ("") == notacontrol && controlofid ("fre") == notacontrol && controlofid ("wetter") == notacontrol;
}
static_assert (everyidfindsitsrow(), "each ID finds its own row, and nothing else finds one");

// Each pot index in exactly one row, the monitor switch the one row without: a row added
// without its index (or an index without its row) fails to build here rather than leaving
// a pot that nothing sets.
constexpr bool everypotinonerow()
{
    int switches = 0;
    for (const auto& facts : parametertable)
    {
        if (facts.id == nullptr || (int) facts.pot < (int) notapot || (int) facts.pot >= potcount)
            return false;
        switches += facts.isswitch() ? 1 : 0;
    }
    for (const potindex k : allpots)
    {
        int rows = 0;
        for (const auto& facts : parametertable)
            rows += facts.pot == k ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return switches == 1;
}
static_assert (everypotinonerow(), "every pot index in one row of the table, and one monitor switch");

// The row of pot k.
constexpr const parameterfacts& potfacts (potindex k)
{
    for (const auto& facts : parametertable)
        if (facts.pot == k)
            return facts;
    return controlfacts (monitorcontrol);
}

// The control (host index and table row) of pot k.
constexpr controlindex controlof (potindex k)
{
    for (const controlindex c : allcontrols)
        if (controlfacts (c).pot == k)
            return c;
    return notacontrol;
}

// The pot of control c; notapot for the monitor switch.
constexpr potindex potof (controlindex c) { return controlfacts (c).pot; }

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
    for (const potindex k : allpots)
        n += potfacts (k).smoothtime > 0.0f ? 1 : 0;
    return n;
}

inline constexpr std::array<potindex, rampedpotcount()> rampedpots = [] {
    std::array<potindex, rampedpotcount()> pots {};
    size_t n = 0;
    for (const potindex k : allpots)
        if (potfacts (k).smoothtime > 0.0f)
            pots[n++] = k;
    return pots;
}();

constexpr std::array<float, potcount> defaultpotvalues()
{
    std::array<float, potcount> values {};
    for (const potindex k : allpots)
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

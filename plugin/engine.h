#pragma once

#include <array>

#include "enginehandoff.h"
#include "envelopefollower.h"
#include "levelmeter.h"
#include "linearsmoother.h"
#include "parameters.h"
#include "sidechainfilter.h"
#include "suboscillator.h"

// The audio path: the side-chain filter, the envelope follower, the sub-oscillator, the
// smoothers and the mix. Its state belongs to the audio thread; other threads post changes,
// which the audio thread applies at the start of its next block, and read the meter and the
// monitor mix. Pot values are normalised, as the parameters hold them.
class okavelengine
{
public:
    okavelengine();

    // The sample rates the engine runs at (named in the build, CMakeLists.txt). Preparing it at
    // another rate keeps the last usable one (44.1 kHz before any), so every length and
    // coefficient derived from the rate stays finite and fits its type, and the output stays
    // a number whatever rate a host hands over.
    static bool usablesamplerate (double rate) { return rate >= JucePlugin_LowestSampleRate && rate <= JucePlugin_HighestSampleRate; }

    // Any thread.
    void post (potindex pot, float value) { handoff.postpot (pot, value); }
    // Lands at once, without a ramp, as a state load wants.
    void jump (potindex pot, float value) { handoff.jumppot (pot, value); }
    void postmonitor (float target) { handoff.postmonitor (target); }
    void jumpmonitor (float value) { handoff.jumpmonitor (value); }
    // The latest posted values, whether or not a block has applied them yet.
    float posted (potindex pot) const { return handoff.potvalue (pot); }
    float postedmonitor() const { return handoff.monitor(); }

    // While no block runs.
    void prepare (double samplerate, int samplesperblock);
    // For a host that sets its controls after preparing as the values the first block starts
    // from: until that block, changes land at once instead of ramping from the values before.
    void landchangesuntilfirstblock (bool on) { landsuntilfirstblock = on; }
    void setphase (double cycles) { oscillator.setphase (cycles); }

    // The audio thread (or while no block runs).
    void applypostedchanges();
    void process (float* const* channels, int channelcount, int length);

    // Read-outs for the editor; any thread.
    levelmeter& meter() { return levels; }
    // The monitor mix the last block ended at.
    float monitormix() const { return endmonitormix.load (std::memory_order_relaxed); }

private:
    friend struct okaveltestview;
    struct runvalues;
    enum class monitormode { off, on, mixed };

    // One sample, shared by every render loop (defined with them).
    template <monitormode mode, int fixedchannels, typename sinefunction>
    [[gnu::always_inline]] static inline double step (float* const* channels, int n, int i, const runvalues& run, sinefunction&& nextsine,
                                                      sidechainfilter& filter, envelopefollower& follower);

    void setfiltercutoff (float v);
    double phaseincrement() const { return curves::frequencyhz (values[(size_t) potfreq]) / (double) samplerate; }
    void rendersample (float* const* channels, int n, int i, levelmeter::reading& meter, float countlimit, bool lowpassed);
    void rendersteady (float* const* channels, int n, int start, int end, levelmeter::reading& meter, float countlimit, bool lowpassed);
    template <bool counting>
    void rendersteadycounting (float* const* channels, int n, int start, int end, const runvalues& run, float& sum);
    // One function per loop: inlined together into one large function, the loops competed
    // for registers and spilled their constants.
    template <int fixedchannels, monitormode mode, bool counting>
    [[gnu::noinline]] void rendersteadyfor (float* const* channels, int n, int start, int end, const runvalues& run, float& sum);

    enginehandoff handoff;
    std::array<float, potcount> values = defaultpotvalues();
    std::array<linearsmoother, potcount> smoothers;
    bool landsuntilfirstblock = false;
    bool processedsinceprepare = false;
    float monitor = 0.0f;
    linearsmoother monitorsmoother;
    // Always a usable rate (prepare), so it converts to int and divides safely.
    float samplerate = 44100.0f;
    suboscillator oscillator;
    envelopefollower follower;
    sidechainfilter filter;
    levelmeter levels;
    std::atomic<float> endmonitormix { 0.0f };
};

// The per-sample work. One step does one sample; a block runs it sample by sample while a
// smoother ramps, then over the rest of the block with every value constant, in a loop
// specialised for the channel count and the monitor switch.
#include "engine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The values one sample is mixed with.
struct okavelengine::runvalues
{
    double wet = 0.0, dry = 0.0, keep = 1.0, mix = 0.0, increment = 0.0;
    // The dry signal and the sub are heard (mix < 1); the side chain is heard (mix > 0).
    bool audible = true, monitoring = false;
    bool lowpassed = true;

    runvalues (float wetvalue, float dryvalue, float monitormix, double phaseincrement, bool lowpass)
        : wet (wetvalue), dry (dryvalue), keep (1.0f - monitormix), mix (monitormix), increment (phaseincrement), audible (monitormix < 1.0f),
          monitoring (monitormix > 0.0f), lowpassed (lowpass)
    {}
};

namespace
{
    inline double atmostone (double x) { return x < 1.0 ? x : 1.0; }

    // Wet drives the envelope rather than scaling the sub: from Wet 1/20 up a full envelope
    // already gives the sub its full amplitude of 1.
    constexpr double wetdrive = 20.0;
}

// One sample: the sub at the envelope the previous sample left, mixed with the dry signal and
// the monitored side chain into every channel; the channels' mean goes through the filter
// into the follower. `nextsine` advances the oscillator. Returns the sub's amplitude, for
// the meter. A monitor mode known at compile time drops work that cannot change the output:
// off and on are exact cases of the general mix (with a mix of 0 the output is scaled by
// exactly 1 and nothing is added; with a mix of 1 the dry and sub part is exactly 0).
template <okavelengine::monitormode mode, int fixedchannels, typename sinefunction>
double okavelengine::step (float* const* channels, int n, int i, const runvalues& run, sinefunction&& nextsine, sidechainfilter& filter,
                           envelopefollower& follower)
{
    const int count = fixedchannels > 0 ? fixedchannels : n;
    const double amplitude = atmostone (run.wet * follower.envelope() * wetdrive);

    const double sine = nextsine();
    double osc = 0.0;
    if constexpr (mode != monitormode::on)
        osc = amplitude * sine;

    double channelsum = 0.0;
    for (int c = 0; c < count; ++c)
    {
        const float x = channels[c][i];
        if constexpr (mode == monitormode::off)
            channels[c][i] = (float) (run.dry * (double) x + osc);
        else if constexpr (mode == monitormode::mixed)
            channels[c][i] = run.audible ? (float) (run.keep * (run.dry * (double) x + osc)) : 0.0f;
        channelsum += (double) x;
    }
    const double mean = count == 2 ? channelsum * 0.5 : channelsum / (double) count;

    // A non-finite input sample must not poison the filter's or the follower's memory for
    // the rest of the session: it counts as silence for detection.
    const bool finite = std::isfinite (mean);
    float filtered = filter.process (finite ? (float) mean : 0.0f);
    if (! std::isfinite (filtered))
    {
        filter.reset();
        filtered = 0.0f;
    }
    const double detection = ! finite ? 0.0 : run.lowpassed ? (double) filtered : mean;

    if constexpr (mode == monitormode::on)
    {
        for (int c = 0; c < count; ++c)
            channels[c][i] = (float) (0.0 + detection);
    }
    else if constexpr (mode == monitormode::mixed)
    {
        if (run.monitoring)
            for (int c = 0; c < count; ++c)
                channels[c][i] = (float) ((double) channels[c][i] + run.mix * detection);
    }

    follower.process (detection);
    return amplitude;
}

void okavelengine::process (float* const* channels, int n, int length)
{
    applypostedchanges();
    processedsinceprepare = true;

    auto meter = levels.peek();
    const auto before = meter;
    const float countlimit = 2.0f * samplerate;
    const bool lowpassed = values[(size_t) potlowpass] < 1.0f;

    // While a smoother ramps every sample has its own values; once none does, the rest of
    // the block runs with constants.
    int i = 0;
    auto ramping = [this] {
        for (const potindex k : rampedpots)
            if (smoothers[(size_t) k].isramping())
                return true;
        return monitorsmoother.isramping();
    };
    for (; i < length && ramping(); ++i)
        rendersample (channels, n, i, meter, countlimit, lowpassed);
    if (i < length)
        rendersteady (channels, n, i, length, meter, countlimit, lowpassed);

    levels.add (before, meter);
    endmonitormix.store (monitor, std::memory_order_relaxed);
}

// One sample with every smoother advanced and every value evaluated afresh.
void okavelengine::rendersample (float* const* channels, int n, int i, levelmeter::reading& meter, float countlimit, bool lowpassed)
{
    for (const potindex k : rampedpots)
        values[(size_t) k] = smoothers[(size_t) k].process();
    monitor = monitorsmoother.process();

    const runvalues run (values[(size_t) potwet], values[(size_t) potdry], monitor, phaseincrement(), lowpassed);
    auto nextsine = [&] {
        if (! run.audible)
        {
            oscillator.advance (run.increment);
            return 0.0;
        }
        return oscillator.nextexact (run.increment);
    };
    const double amplitude = step<monitormode::mixed, 0> (channels, n, i, run, nextsine, filter, follower);

    if ((float) meter.count < countlimit)
    {
        meter.sum = (float) ((double) meter.sum + amplitude);
        ++meter.count;
    }
}

// The rest of a block with the ramped pots and the monitor mix constant. The power of ten is
// taken once and the sine follows by rotation. The filter, follower and phase are worked on
// as locals so their recurrences stay in registers. Everything constant over the run
// (channel count, monitor state, whether the meter still counts) is decided here once, so
// the per-sample loop carries no test of its own.
void okavelengine::rendersteady (float* const* channels, int n, int start, int end, levelmeter::reading& meter, float countlimit, bool lowpassed)
{
    // With no steps left a smoother's next value is its target, for every sample of the run.
    for (const potindex k : rampedpots)
        values[(size_t) k] = smoothers[(size_t) k].target();
    monitor = monitorsmoother.target();

    const runvalues run (values[(size_t) potwet], values[(size_t) potdry], monitor, phaseincrement(), lowpassed);

    // The meter counts while (float) count < countlimit; counts stay far below 2^24, where
    // the conversion is exact, so that is the next `counted` samples.
    int counted = 0;
    if ((float) meter.count < countlimit)
        counted = (int) std::min (std::ceil ((double) countlimit) - (double) meter.count, (double) (end - start));
    if (counted > 0)
        rendersteadycounting<true> (channels, n, start, start + counted, run, meter.sum);
    if (start + counted < end)
        rendersteadycounting<false> (channels, n, start + counted, end, run, meter.sum);
    meter.count += counted;
}

template <bool counting>
void okavelengine::rendersteadycounting (float* const* channels, int n, int start, int end, const runvalues& run, float& sum)
{
    auto forchannels = [&] (auto mode) {
        constexpr monitormode m = decltype (mode)::value;
        if (n == 2)
            rendersteadyfor<2, m, counting> (channels, 2, start, end, run, sum);
        else if (n == 1)
            rendersteadyfor<1, m, counting> (channels, 1, start, end, run, sum);
        else
            rendersteadyfor<0, m, counting> (channels, n, start, end, run, sum);
    };
    if (run.mix == 0.0)
        forchannels (std::integral_constant<monitormode, monitormode::off>());
    else if (run.mix == 1.0)
        forchannels (std::integral_constant<monitormode, monitormode::on>());
    else
        forchannels (std::integral_constant<monitormode, monitormode::mixed>());
}

template <int fixedchannels, okavelengine::monitormode mode, bool counting>
void okavelengine::rendersteadyfor (float* const* channels, int n, int start, int end, const runvalues& constants, float& sum)
{
    // Copies, like the state below, so that the loop keeps them in registers.
    const runvalues run = constants;
    suboscillator localoscillator = oscillator;
    suboscillator::rotation rotation (oscillator.phase(), run.increment);
    sidechainfilter localfilter = filter;
    envelopefollower localfollower = follower;
    float localsum = sum;

    auto nextsine = [&] {
        localoscillator.advance (run.increment);
        if constexpr (mode == monitormode::on)
            return 0.0;
        else
            return rotation.next();
    };

    for (int i = start; i < end; ++i)
    {
        const double amplitude = step<mode, fixedchannels> (channels, n, i, run, nextsine, localfilter, localfollower);
        if constexpr (counting)
            localsum = (float) ((double) localsum + amplitude);
    }

    oscillator = localoscillator;
    filter = localfilter;
    follower = localfollower;
    sum = localsum;
}

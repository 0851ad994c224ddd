#include "processor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    constexpr double twopi = 2.0 * juce::MathConstants<double>::pi;

    // Phase < 1 and increment < 1, so subtracting 1 is the exact floating remainder.
    inline double atmostone (double x) { return x < 1.0 ? x : 1.0; }

    inline void advance (double& phase, double increment)
    {
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }
}

void OkavelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    if (n == 0 || length == 0)
        return;

    channelcount = n;
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels() && c < n; ++c)
        buffer.clear (c, 0, length);

    applyparameterchanges();

    float sum = amplitude_sum.load();
    int count = amplitude_count.load();
    float* const* channels = buffer.getArrayOfWritePointers();
    const float countlimit = 2.0f * samplerate;
    const bool lowpassed = state.values[potlowpass] < 1.0f;

    // While a smoother ramps every sample has its own values; once none does, the rest
    // of the block runs with constants.
    int i = 0;
    auto ramping = [this] {
        return params.pots[potfreq].smooth.isramping() || params.pots[potdry].smooth.isramping()
            || params.pots[potwet].smooth.isramping() || params.monitorsmooth.isramping();
    };
    for (; i < length && ramping(); ++i)
        rendersample (channels, n, i, sum, count, countlimit, lowpassed);
    if (i < length)
        rendersteady (channels, n, i, length, sum, count, countlimit, lowpassed);

    amplitude_sum.exchange (sum);
    amplitude_count.exchange (count);
    monitormix.store (params.monitor, std::memory_order_relaxed);
}

// One sample with every smoother advanced and every value evaluated afresh.
void OkavelAudioProcessor::rendersample (float* const* channels, int n, int i, float& sum, int& count, float countlimit, bool lowpassed)
{
    state.values[potfreq] = params.pots[potfreq].smooth.next();
    state.values[potdry] = params.pots[potdry].smooth.next();
    state.values[potwet] = params.pots[potwet].smooth.next();
    params.monitor = params.monitorsmooth.next();
    const float m = params.monitor;

    // The envelope is the one the previous sample left.
    const double amplitude = atmostone ((double) state.values[potwet] * follower.envelope * 20.0);
    const bool counting = (float) count < countlimit;
    if (counting)
        sum = (float) ((double) sum + amplitude);

    advance (phase, curves::frequencyhz (state.values[potfreq]) / (double) samplerate);
    const double osc = m < 1.0f ? amplitude * std::sin (twopi * phase) : 0.0;
    const double dry = (double) state.values[potdry];
    const double keep = (double) (1.0f - m);

    double channelsum = 0.0;
    for (int c = 0; c < n; ++c)
    {
        const float x = channels[c][i];
        channels[c][i] = m < 1.0f ? (float) (keep * (dry * (double) x + osc)) : 0.0f;
        channelsum += (double) x;
    }
    const double mean = channelsum / (double) n;

    // A non-finite input sample must not poison the filter's or the follower's memory
    // for the rest of the session: it counts as silence for detection.
    const bool finite = std::isfinite (mean);
    float filtered = filter.processsample (finite ? (float) mean : 0.0f);
    if (! std::isfinite (filtered))
    {
        filter.reset();
        filtered = 0.0f;
    }
    const double detection = ! finite ? 0.0 : lowpassed ? (double) filtered : mean;

    if (m > 0.0f)
        for (int c = 0; c < n; ++c)
            channels[c][i] = (float) ((double) channels[c][i] + (double) m * detection);

    follower.process (detection);
    if (counting)
        ++count;
}

// The same steps with frequency, dry, wet and monitor mix constant. The power of ten is
// taken once, and the sine follows the phase by rotation: anchored on the exact sine and
// cosine of the phase at the start of the run, one complex multiply per sample, which
// stays within about 1e-12 of evaluating the sine afresh over any block. The filter,
// follower and phase are worked on as locals so their recurrences stay in registers.
// Everything constant over the run (channel count, monitor state, whether the meter still
// counts) is decided here once, so the per-sample loop carries no test of its own.
void OkavelAudioProcessor::rendersteady (float* const* channels, int n, int start, int end, float& sum, int& count, float countlimit, bool lowpassed)
{
    // With no steps left a smoother's next value is its target, for every sample of the run.
    state.values[potfreq] = params.pots[potfreq].smooth.target;
    state.values[potdry] = params.pots[potdry].smooth.target;
    state.values[potwet] = params.pots[potwet].smooth.target;
    params.monitor = params.monitorsmooth.target;

    steadyrun run;
    run.m = params.monitor;
    run.wet = (double) state.values[potwet];
    run.dry = (double) state.values[potdry];
    run.keep = (double) (1.0f - run.m);
    run.increment = curves::frequencyhz (state.values[potfreq]) / (double) samplerate;
    run.lowpassed = lowpassed;

    // The meter counts while (float) count < countlimit; counts stay far below 2^24, where
    // the conversion is exact, so that is the next `room` samples.
    int counted = 0;
    if ((float) count < countlimit)
        counted = (int) std::min (std::ceil ((double) countlimit) - (double) count, (double) (end - start));
    if (counted > 0)
        rendersteadycounting<true> (channels, n, start, start + counted, run, sum);
    if (start + counted < end)
        rendersteadycounting<false> (channels, n, start + counted, end, run, sum);
    count += counted;
}

template <bool counting>
void OkavelAudioProcessor::rendersteadycounting (float* const* channels, int n, int start, int end, const steadyrun& run, float& sum)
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
    if (run.m == 0.0f)
        forchannels (std::integral_constant<monitormode, monitormode::off>());
    else if (run.m == 1.0f)
        forchannels (std::integral_constant<monitormode, monitormode::on>());
    else
        forchannels (std::integral_constant<monitormode, monitormode::mixed>());
}

template <int fixedchannels, OkavelAudioProcessor::monitormode mode, bool counting>
void OkavelAudioProcessor::rendersteadyfor (float* const* channels, int n, int start, int end, const steadyrun& run, float& sum)
{
    const int channels_n = fixedchannels > 0 ? fixedchannels : n;
    const double stepsin = std::sin (twopi * run.increment), stepcos = std::cos (twopi * run.increment);
    double localphase = phase;
    double sine = std::sin (twopi * localphase), cosine = std::cos (twopi * localphase);
    sidechainfilter localfilter = filter;
    EnvelopeFollower localfollower = follower;
    float localsum = sum;
    const double wet = run.wet, dry = run.dry, keep = run.keep, increment = run.increment, mixed = (double) run.m;
    const bool lowpassed = run.lowpassed;
    // Off and on are exact cases of the general mix: with m = 0 the output is scaled by
    // exactly 1 and nothing is added; with m = 1 the dry and sub part is exactly 0.
    const bool audible = mode == monitormode::off || (mode == monitormode::mixed && run.m < 1.0f);
    const bool monitoring = mode == monitormode::on || (mode == monitormode::mixed && run.m > 0.0f);

    for (int i = start; i < end; ++i)
    {
        const double amplitude = atmostone (wet * localfollower.envelope * 20.0);
        if constexpr (counting)
            localsum = (float) ((double) localsum + amplitude);

        advance (localphase, increment);
        double osc = 0.0;
        if constexpr (mode != monitormode::on)
        {
            const double rotatedsine = sine * stepcos + cosine * stepsin;
            cosine = cosine * stepcos - sine * stepsin;
            sine = rotatedsine;
            osc = amplitude * sine;
        }

        double channelsum = 0.0;
        for (int c = 0; c < channels_n; ++c)
        {
            const float x = channels[c][i];
            if constexpr (mode == monitormode::off)
                channels[c][i] = (float) (dry * (double) x + osc);
            else if constexpr (mode == monitormode::mixed)
                channels[c][i] = audible ? (float) (keep * (dry * (double) x + osc)) : 0.0f;
            channelsum += (double) x;
        }
        const double mean = channels_n == 2 ? channelsum * 0.5 : channelsum / (double) channels_n;

        const bool finite = std::isfinite (mean);
        float filtered = localfilter.processsample (finite ? (float) mean : 0.0f);
        if (! std::isfinite (filtered))
        {
            localfilter.reset();
            filtered = 0.0f;
        }
        const double detection = ! finite ? 0.0 : lowpassed ? (double) filtered : mean;

        if constexpr (mode == monitormode::on)
        {
            for (int c = 0; c < channels_n; ++c)
                channels[c][i] = (float) (0.0 + detection);
        }
        else if constexpr (mode == monitormode::mixed)
        {
            if (monitoring)
                for (int c = 0; c < channels_n; ++c)
                    channels[c][i] = (float) ((double) channels[c][i] + mixed * detection);
        }

        localfollower.process (detection);
    }
    juce::ignoreUnused (keep, mixed, audible, monitoring);

    phase = localphase;
    filter = localfilter;
    follower = localfollower;
    sum = localsum;
}

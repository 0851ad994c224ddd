#include "processor.h"

#include <cmath>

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
    run.countlimit = countlimit;

    if (n == 2)
        rendersteadyfor<2> (channels, 2, start, end, run, sum, count);
    else if (n == 1)
        rendersteadyfor<1> (channels, 1, start, end, run, sum, count);
    else
        rendersteadyfor<0> (channels, n, start, end, run, sum, count);
}

template <int fixedchannels>
void OkavelAudioProcessor::rendersteadyfor (float* const* channels, int n, int start, int end, const steadyrun& run, float& sum, int& count)
{
    const int channels_n = fixedchannels > 0 ? fixedchannels : n;
    const double stepsin = std::sin (twopi * run.increment), stepcos = std::cos (twopi * run.increment);
    double localphase = phase;
    double sine = std::sin (twopi * localphase), cosine = std::cos (twopi * localphase);
    sidechainfilter localfilter = filter;
    EnvelopeFollower localfollower = follower;
    float localsum = sum;
    int localcount = count;
    const bool audible = run.m < 1.0f, monitoring = run.m > 0.0f;
    const double mixed = (double) run.m;

    for (int i = start; i < end; ++i)
    {
        const double amplitude = atmostone (run.wet * localfollower.envelope * 20.0);
        const bool counting = (float) localcount < run.countlimit;
        if (counting)
            localsum = (float) ((double) localsum + amplitude);

        advance (localphase, run.increment);
        const double rotatedsine = sine * stepcos + cosine * stepsin;
        cosine = cosine * stepcos - sine * stepsin;
        sine = rotatedsine;
        const double osc = audible ? amplitude * sine : 0.0;

        double channelsum = 0.0;
        for (int c = 0; c < channels_n; ++c)
        {
            const float x = channels[c][i];
            channels[c][i] = audible ? (float) (run.keep * (run.dry * (double) x + osc)) : 0.0f;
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
        const double detection = ! finite ? 0.0 : run.lowpassed ? (double) filtered : mean;

        if (monitoring)
            for (int c = 0; c < channels_n; ++c)
                channels[c][i] = (float) ((double) channels[c][i] + mixed * detection);

        localfollower.process (detection);
        if (counting)
            ++localcount;
    }

    phase = localphase;
    filter = localfilter;
    follower = localfollower;
    sum = localsum;
    count = localcount;
}

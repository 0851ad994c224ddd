#include "processor.h"

#include <cmath>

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

    auto& freqsmooth = params.pots[potfreq].smooth;
    auto& drysmooth = params.pots[potdry].smooth;
    auto& wetsmooth = params.pots[potwet].smooth;
    float* const* channels = buffer.getArrayOfWritePointers();
    const float countlimit = 2.0f * samplerate;
    const bool lowpassed = state.values[potlowpass] < 1.0f;

    // The frequency only changes while its smoother ramps; the power of ten is
    // recomputed exactly when the value changes, which gives the same result as
    // evaluating it every sample.
    float lastfreq = std::nanf ("");
    double increment = 0.0;

    constexpr double twopi = 2.0 * juce::MathConstants<double>::pi;

    for (int i = 0; i < length; ++i)
    {
        state.values[potfreq] = freqsmooth.next();
        state.values[potdry] = drysmooth.next();
        state.values[potwet] = wetsmooth.next();

        params.monitor = params.monitorsmooth.next();
        const float m = params.monitor;

        const double amplitude = std::fmin ((double) state.values[potwet] * follower.envelope * 20.0, 1.0);

        const bool counting = (float) count < countlimit;
        if (counting)
            sum = (float) ((double) sum + amplitude);

        if (state.values[potfreq] != lastfreq)
        {
            lastfreq = state.values[potfreq];
            increment = curves::frequencyhz (lastfreq) / (double) samplerate;
        }
        // phase < 1 and increment < 1, so subtracting 1 is the exact floating remainder.
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;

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
        float filtered = filter.processSample (0, finite ? (float) mean : 0.0f);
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

    amplitude_sum.exchange (sum);
    amplitude_count.exchange (count);
    monitormix.store (params.monitor, std::memory_order_relaxed);
}

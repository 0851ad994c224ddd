/*
 * Pushes a whole buffer through the processor in consecutive blocks, overwriting the input with
 * the output, and gathers level statistics on the way. Each pass measures the input, processes it,
 * measures the result in the same memory, then drains the processor's amplitude meter. A trace, if
 * given, is appended to during these steps, so it should arrive empty.
 */
#include "rendersession.h"

#include <cmath>

namespace
{
    struct levels
    {
        double peak = 0, squares = 0;
        void add (const juce::AudioBuffer<float>& b, int start, int length)
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = start; i < start + length; ++i)
                {
                    const double v = b.getSample (c, i);
                    peak = std::max (peak, std::abs (v));
                    squares += v * v;
                }
        }
    };

    // Averages the channels instead of summing them, so 0.5 and -0.1 give 0.2 and the mix can't
    // exceed the loudest channel.
    void addmono (std::vector<float>& into, const juce::AudioBuffer<float>& b, int start, int length)
    {
        for (int i = start; i < start + length; ++i)
        {
            double sum = 0;
            for (int c = 0; c < b.getNumChannels(); ++c)
                sum += b.getSample (c, i);
            into.push_back ((float) (sum / b.getNumChannels()));
        }
    }
}

renderstats renderbuffer (OkavelAudioProcessor& p, juce::AudioBuffer<float>& audio, double samplerate, int blocksize,
                          rendertrace* trace, const std::function<void (double)>& progress)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const int channels = audio.getNumChannels(), total = audio.getNumSamples();

    p.setPlayConfigDetails (channels, channels, samplerate, blocksize);
    p.prepareToPlay (samplerate, blocksize);

    if (trace != nullptr)
    {
        trace->samplerate = samplerate;
        trace->blocksize = blocksize;
        trace->in.reserve ((size_t) total);
        trace->out.reserve ((size_t) total);
    }

    renderstats stats;
    levels in, out;
    double amplitudesum = 0;
    long long amplitudecount = 0;
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blocksize)
    {
        // The last block may be short: 1000 samples at a block size of 512 run as 512 and then
        // 488.
        const int length = std::min (blocksize, total - start);
        // Refers to the samples in audio without copying them, so the input must be measured
        // before processBlock replaces it.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, start, length);
        in.add (audio, start, length);
        if (trace != nullptr)
            addmono (trace->in, audio, start, length);

        p.processBlock (block, midi);

        out.add (audio, start, length);
        if (trace != nullptr)
            addmono (trace->out, audio, start, length);

        // Read the meter the way the editor does: take both cells and clear them.
        const float sum = p.amplitude_sum.exchange (0.0f);
        const int count = p.amplitude_count.exchange (0);
        amplitudesum += sum;
        amplitudecount += count;
        if (trace != nullptr)
            trace->amplitude.push_back (count > 0 ? sum / (float) count : 0.0f);

        if (progress)
            progress ((double) (start + length) / (double) total);
    }

    // RMS is taken over all channels together; the floor of 1 avoids dividing by zero on an empty
    // buffer.
    const double values = std::max (1.0, (double) total * channels);
    stats.seconds = total / samplerate;
    stats.peakin = in.peak;
    stats.peakout = out.peak;
    stats.rmsin = std::sqrt (in.squares / values);
    stats.rmsout = std::sqrt (out.squares / values);
    // Weighted by count, not a mean of block means: sums 10 and 30 over counts 100 and 50 give 40
    // / 150, about 0.27, not 0.35.
    stats.submean = amplitudecount > 0 ? amplitudesum / (double) amplitudecount : 0.0;
    stats.elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return stats;
}

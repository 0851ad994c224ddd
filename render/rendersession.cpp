/*
 * Streams audio through the processor and gathers the figures reported about the render. Each
 * chunk is read whole, processed in place block by block, then written. Because a block shares the
 * chunk's memory, the input's levels and plot data are taken before processing and the output's
 * after it. Totals build up across chunks and become means only at the end, so a failed render
 * returns without them.
 */
#include "rendersession.h"

#include <cmath>

namespace
{
    // Squares add up over channels and samples alike, so one division by their joint count gives a
    // single RMS for the whole signal.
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

    void countclipped (const juce::AudioBuffer<float>& b, int length, std::vector<juce::int64>& clipped)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            const auto* x = b.getReadPointer (c);
            juce::int64 n = 0;
            for (int i = 0; i < length; ++i)
                n += (x[i] > 1.0f || x[i] < -1.0f) ? 1 : 0;
            clipped[(size_t) c] += n;
        }
    }

    // Frames read and written per step: whole blocks, large enough that reads and writes
    // are few, small enough to stay a fixed few megabytes.
    int framesperchunk (int blocksize) { return std::max (1, 65536 / blocksize) * blocksize; }
}

juce::int64 renderstats::totalclipped() const
{
    juce::int64 sum = 0;
    for (auto n : clipped)
        sum += n;
    return sum;
}

bool renderstream (OkavelAudioProcessor& p, const renderjob& job, renderstats& stats, juce::String& error)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const int channels = (int) job.reader.numChannels, blocksize = job.blocksize;
    const double samplerate = job.reader.sampleRate;
    const bool integeroutput = ! job.writer.isFloatingPoint();

    p.setPlayConfigDetails (channels, channels, samplerate, blocksize);
    p.prepareToPlay (samplerate, blocksize);

    // A whole number of blocks, so that only the last block of the render can be short: a block
    // size of 1000 gives 65 * 1000 = 65000 frames. The block size is a divisor here and must be
    // above zero.
    const int chunkframes = framesperchunk (blocksize);
    juce::AudioBuffer<float> chunk (channels, chunkframes);
    stats.clipped.assign ((size_t) channels, 0);
    levels in, out;
    double amplitudesum = 0;
    long long amplitudecount = 0;
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < job.frames;)
    {
        const int chunklength = (int) std::min<juce::int64> (chunkframes, job.frames - done);
        if (! job.reader.read (&chunk, 0, chunklength, done, true, true))
        {
            error = "reading the input failed";
            return false;
        }
        for (int start = 0; start < chunklength; start += blocksize)
        {
            const int length = std::min (blocksize, chunklength - start);
            // Refers to the chunk's samples without copying them, so processBlock changes the
            // chunk itself, which is what gets written below.
            juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), channels, start, length);
            in.add (chunk, start, length);
            if (job.plot != nullptr)
                job.plot->addinput (chunk, start, length);

            p.processBlock (block, midi);

            out.add (chunk, start, length);
            if (job.plot != nullptr)
                job.plot->addoutput (chunk, start, length);

            // Read the meter the way the editor does: take the total and clear it.
            const auto [sum, count] = p.meter().take();
            // Sums and counts are kept apart so that submean weights each block by its count: 2
            // over 4 and 9 over 6 give 11 / 10 = 1.1, not the 1.0 that averaging 0.5 and 1.5
            // would.
            amplitudesum += sum;
            amplitudecount += count;
            if (job.plot != nullptr)
                job.plot->addamplitude (count > 0 ? sum / (float) count : 0.0f);
        }
        // A floating-point file can hold values beyond full scale, so its counts stay at zero.
        if (integeroutput)
            countclipped (chunk, chunklength, stats.clipped);
        if (! job.writer.writeFromAudioSampleBuffer (chunk, 0, chunklength))
        {
            error = "writing the output failed";
            return false;
        }
        done += chunklength;
        if (job.progress)
            job.progress ((double) done / (double) job.frames);
    }

    // Stereo with 48000 frames gives 96000. The minimum of 1 keeps a render of no frames from
    // dividing zero by zero.
    const double values = std::max (1.0, (double) job.frames * channels);
    stats.seconds = (double) job.frames / samplerate;
    stats.peakin = in.peak;
    stats.peakout = out.peak;
    stats.rmsin = std::sqrt (in.squares / values);
    stats.rmsout = std::sqrt (out.squares / values);
    stats.submean = amplitudecount > 0 ? amplitudesum / (double) amplitudecount : 0.0;
    stats.elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return true;
}

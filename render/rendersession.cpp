/*
 * Streams the input and its tail through the processor in one reused buffer, measuring on the way.
 * Each chunk is read, processed in place block by block, then counted for clipping and written.
 * The end starts as the longest allowed length and can move earlier when the tail is to stop at
 * quiet. The closing figures are worked out from sums gathered in the loop.
 */
#include "rendersession.h"

#include <cmath>

namespace
{
    // Running peak and sum of squares over all channels together; the caller divides by frames
    // times channels to get the RMS.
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

    // Adds to the running counts, so `clipped` must already have an entry for every channel. A
    // sample at exactly 1 or -1 is not counted.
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

namespace
{
    // The last frame of a block at or above `floor` on any channel, or -1.
    int lastloud (const juce::AudioBuffer<float>& b, int start, int length, float floor)
    {
        int last = -1;
        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            const auto* x = b.getReadPointer (c, start);
            // Searches backwards and stops at the best frame found so far, since an earlier one on
            // another channel could not change the result. The index counts from `start`, not from
            // the buffer's beginning.
            for (int i = length - 1; i > last; --i)
                if (std::abs (x[i]) >= floor)
                {
                    last = i;
                    break;
                }
        }
        return last;
    }
}

bool renderstream (OkavelAudioProcessor& p, const renderjob& job, renderstats& stats, juce::String& error)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const int channels = (int) job.reader.numChannels, blocksize = job.blocksize;
    const double samplerate = job.reader.sampleRate;
    const bool integeroutput = job.writer != nullptr && ! job.writer->isFloatingPoint();
    const auto& tail = job.tail;
    const juce::int64 longest = job.frames + tail.frames;

    p.setPlayConfigDetails (channels, channels, samplerate, blocksize);
    p.prepareToPlay (samplerate, blocksize);

    const int chunkframes = framesperchunk (blocksize);
    juce::AudioBuffer<float> chunk (channels, chunkframes);
    stats.clipped.assign ((size_t) channels, 0);
    levels in, out;
    double amplitudesum = 0;
    long long amplitudecount = 0;
    juce::MidiBuffer midi;
    juce::int64 loudest = -1; // the last frame at or above the tail's floor
    juce::int64 end = longest;

    for (juce::int64 done = 0; done < end;)
    {
        const int chunklength = (int) std::min<juce::int64> (chunkframes, end - done);
        // The part of this chunk the input still fills, 0 once the tail has begun. With 70000
        // input frames and chunks of 65536, the second chunk takes 4464.
        const int fromfile = (int) juce::jlimit<juce::int64> (0, chunklength, job.frames - done);
        if (fromfile > 0 && ! job.reader.read (&chunk, 0, fromfile, done, true, true))
        {
            error = "reading the input failed";
            return false;
        }
        // The buffer still holds the previous chunk's output, which would otherwise be fed in as
        // the tail.
        if (fromfile < chunklength)
            chunk.clear (fromfile, chunklength - fromfile);

        int kept = chunklength;
        for (int start = 0; start < chunklength; start += blocksize)
        {
            const int length = std::min (blocksize, chunklength - start);
            // Refers to the chunk's own memory, so processing overwrites the input there; the
            // input has to be measured first.
            juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), channels, start, length);
            const juce::int64 first = done + start;
            const int infile = (int) juce::jlimit<juce::int64> (0, length, job.frames - first);
            // Only frames from the input count, so the tail's silence does not lower the input's
            // RMS, which is divided by the input's length.
            in.add (chunk, start, infile);
            if (job.plot != nullptr)
                job.plot->addinput (chunk, start, length);

            p.processBlock (block, midi);
            // Applied before the quiet test, the output levels and the clip count, so all three
            // see the samples as they will be written.
            if (job.gain != 1.0f)
                block.applyGain (job.gain);

            // A tail until quiet ends inside this block once the last loud frame is far enough back.
            int keptlength = length;
            if (tail.untilquiet)
            {
                const int loud = lastloud (chunk, start, length, tail.floor);
                if (loud >= 0)
                    loudest = first + loud;
                // With 48000 input frames, the last loud frame at 47999 and 4800 quiet frames,
                // this is 52800. The block starting at 52736 then keeps 64 frames. The maximum
                // with the input's length stops a quiet ending of the input from being cut.
                const auto quietfrom = std::max (job.frames, loudest + 1 + tail.quietframes);
                if (quietfrom <= first + length)
                {
                    keptlength = (int) (quietfrom - first);
                    end = quietfrom;
                }
            }

            out.add (chunk, start, keptlength);
            if (job.plot != nullptr)
                job.plot->addoutput (chunk, start, keptlength);

            // Read the meter the way the editor does: take the total and clear it.
            const auto [sum, count] = p.meter().take();
            amplitudesum += sum;
            amplitudecount += count;
            if (job.plot != nullptr)
                job.plot->addamplitude (count > 0 ? sum / (float) count : 0.0f);
            if (end <= first + length)
            {
                // Later blocks of the chunk are left unprocessed, and `kept` holds them back from
                // the clip count and the writer.
                kept = start + keptlength;
                break;
            }
        }
        // Floating-point output holds values beyond full scale, so the counts stay zero there, as
        // they do when there is no writer.
        if (integeroutput)
            countclipped (chunk, kept, stats.clipped);
        if (job.writer != nullptr && kept > 0 && ! job.writer->writeFromAudioSampleBuffer (chunk, 0, kept))
        {
            error = "writing the output failed";
            return false;
        }
        done += kept;
        // A fraction of the input alone, so it stays at 1 while the tail runs.
        if (job.progress)
            job.progress ((double) std::min (done, job.frames) / (double) job.frames);
        if (done >= end)
            break;
    }

    const juce::int64 written = std::min (end, longest);
    stats.tailframes = written - job.frames;
    stats.seconds = (double) written / samplerate;
    stats.peakin = in.peak;
    stats.peakout = out.peak;
    // The lower bound of 1 avoids dividing by zero when there are no frames.
    stats.rmsin = std::sqrt (in.squares / std::max (1.0, (double) job.frames * channels));
    stats.rmsout = std::sqrt (out.squares / std::max (1.0, (double) written * channels));
    stats.submean = amplitudecount > 0 ? amplitudesum / (double) amplitudecount : 0.0;
    stats.elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return true;
}

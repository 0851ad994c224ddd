/*
 * Drives an OkavelAudioProcessor as a host would: creates it for a plug-in format, sets and reads
 * parameters by id as normalised values, and feeds it audio in blocks. kicks builds a signal as
 * one vector per channel, the layout that process takes and overwrites with the output.
 */
#pragma once

#include <vector>

#include "plugin/processor.h"

namespace harness
{
    inline void set (OkavelAudioProcessor& p, const juce::String& id, float normalised)
    {
        p.parameters().getParameter (id)->setValueNotifyingHost (normalised);
    }

    // A processor as the plug-in client of one format creates it.
    inline std::unique_ptr<OkavelAudioProcessor> createdby (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<OkavelAudioProcessor>();
        // The type stays set for whatever processor is constructed next, so without this reset a
        // later one would take it too.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    inline float get (OkavelAudioProcessor& p, const juce::String& id) { return p.parameters().getParameter (id)->getValue(); }

    // Runs channel data through processBlock in blocks of `blocksize`, in place.
    inline void process (OkavelAudioProcessor& p, std::vector<std::vector<float>>& channels, int blocksize)
    {
        juce::MidiBuffer midi;
        const int total = channels.empty() ? 0 : (int) channels[0].size();
        for (int start = 0; start < total; start += blocksize)
        {
            // The last block is cut to what is left: 1000 samples in blocks of 256 end with one of
            // 232. Every channel must be as long as the first.
            const int length = std::min (blocksize, total - start);
            std::vector<float*> pointers;
            for (auto& c : channels)
                pointers.push_back (c.data() + start);
            juce::AudioBuffer<float> buffer (pointers.data(), (int) pointers.size(), length);
            p.processBlock (buffer, midi);
        }
    }

    // A decaying 60 Hz burst every `period` samples: enough to keep the envelope busy.
    inline std::vector<std::vector<float>> kicks (int channels, int length, float rate, int period = 11025)
    {
        std::vector<std::vector<float>> data ((size_t) channels, std::vector<float> ((size_t) length));
        for (int i = 0; i < length; ++i)
        {
            const int t = i % period;
            // t restarts with each burst, so each sine begins at zero; the level falls by a factor
            // of e every 0.08 s.
            const float v = 0.8f * std::exp (-(float) t / (0.08f * rate)) * std::sin (2.0f * 3.14159265f * 60.0f * (float) t / rate);
            for (int c = 0; c < channels; ++c)
                data[(size_t) c][(size_t) i] = c % 2 == 0 ? v : 0.7f * v;
        }
        return data;
    }
}

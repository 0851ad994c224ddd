#pragma once

#include <functional>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "plot.h"
#include "plugin/processor.h"

struct renderstats
{
    double seconds = 0, peakin = 0, peakout = 0, rmsin = 0, rmsout = 0, submean = 0, elapsed = 0;
    std::vector<juce::int64> clipped; // per channel: output samples beyond full scale
    juce::int64 totalclipped() const;
};

// One streamed render: `frames` frames from `reader`, through the processor in host-like
// blocks, into `writer`. Memory does not depend on the length.
struct renderjob
{
    juce::AudioFormatReader& reader;
    juce::int64 frames;
    int blocksize;
    juce::AudioFormatWriter& writer;
    plotsummary* plot = nullptr;
    std::function<void (double)> progress; // fraction done
};

// Prepares `processor` at the reader's rate and renders. False on a read or write failure.
bool renderstream (OkavelAudioProcessor& processor, const renderjob& job, renderstats& stats, juce::String& error);

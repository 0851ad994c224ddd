#pragma once

#include <functional>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "plot.h"
#include "plugin/processor.h"

struct renderstats
{
    double seconds = 0, peakin = 0, peakout = 0, rmsin = 0, rmsout = 0, submean = 0, elapsed = 0;
    juce::int64 tailframes = 0;       // rendered after the input
    std::vector<juce::int64> clipped; // per channel: output samples beyond full scale
    juce::int64 totalclipped() const;
};

// After the input, silence goes through the plug-in for `frames` frames; or, when `untilquiet`,
// until the output has stayed below `floor` (a linear level) for `quietframes` frames, at most
// `frames` frames. A tail ends once the output is quiet and never cuts into the input.
struct tailplan
{
    juce::int64 frames = 0;
    bool untilquiet = false;
    float floor = 0.0f;
    juce::int64 quietframes = 0;
};

// One streamed render: `frames` frames from `reader` and the tail after them, through the
// processor in host-like blocks, times `gain`, into `writer` (none: only measured). Memory
// does not depend on the length.
struct renderjob
{
    juce::AudioFormatReader& reader;
    juce::int64 frames;
    int blocksize;
    juce::AudioFormatWriter* writer;
    tailplan tail;
    float gain = 1.0f;
    plotsummary* plot = nullptr;
    std::function<void (double)> progress; // fraction done
};

// Prepares `processor` at the reader's rate and renders. False on a read or write failure.
bool renderstream (OkavelAudioProcessor& processor, const renderjob& job, renderstats& stats, juce::String& error);

#pragma once

#include <functional>
#include <vector>

#include "plugin/processor.h"

struct renderstats
{
    double seconds = 0, peakin = 0, peakout = 0, rmsin = 0, rmsout = 0, submean = 0, elapsed = 0;
};

// What the plot needs: the mono mixes of input and output, and the oscillator's mean
// amplitude per block as the meter sees it.
struct rendertrace
{
    double samplerate = 44100;
    int blocksize = 512;
    std::vector<float> in, out, amplitude;
};

// Runs `input` through `processor` in host-like blocks after preparing it at `samplerate`.
// Processes in place; reports progress as a fraction.
renderstats renderbuffer (OkavelAudioProcessor& processor, juce::AudioBuffer<float>& audio, double samplerate, int blocksize,
                          rendertrace* trace, const std::function<void (double)>& progress);

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "destination.h"

// A WAV writer on a destination. JUCE's writer fixes its header by seeking back when it is
// done; a pipe or device cannot seek, so there the header for `frames` frames is worked out
// first and written in place of the provisional one.
std::unique_ptr<juce::AudioFormatWriter> createwavwriter (destination& to, double rate, int channels, int bits, juce::int64 frames);

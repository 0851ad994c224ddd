#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "destination.h"
#include "outputformat.h"

// A writer of `format` on a destination. JUCE's writers fix their header by seeking back
// when they are done; a pipe or device cannot seek, so there a WAV's or AIFF's header for
// `frames` frames is worked out first and written in place of the provisional one (a FLAC
// stream there keeps the header it starts with, which gives no length). A 32-bit float WAV
// gets the format chunk's extension size and a fact chunk, which JUCE leaves out and other
// readers warn about.
std::unique_ptr<juce::AudioFormatWriter> createaudiowriter (destination& to, outputformat format, double rate, int channels, int bits,
                                                            juce::int64 frames);

// Rewrites the header JUCE gives a 32-bit float WAV (a 16-byte format chunk) in the same
// number of bytes: a shorter padding chunk, the format chunk with its extension size (0),
// and a fact chunk with the frame count. Any other header is left as it is.
void addfloatwavfacts (juce::MemoryBlock& header);

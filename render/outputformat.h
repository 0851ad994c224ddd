#pragma once

#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

// The file formats the renderer writes, chosen by the output's name.
enum class outputformat { wav, flac, aiff };

// The format a name asks for by its extension, in any case: .wav, .flac, .aif or .aiff.
// A stream (standard output, a device, a FIFO) without one of them is sent a WAV; any other
// name is refused, listing the extensions.
bool formatfromname (const juce::String& name, bool stream, outputformat& format, juce::String& error);

juce::String formatname (outputformat format); // "WAV", "FLAC", "AIFF"

// 32-bit float WAV keeps every sample beyond full scale; FLAC and AIFF hold integers only,
// so their default is 24 bits.
int defaultbits (outputformat format);

// Refuses a sample size the format cannot hold, saying which it takes.
bool checkbits (outputformat format, int bits, juce::String& error);

std::unique_ptr<juce::AudioFormat> makeformat (outputformat format);

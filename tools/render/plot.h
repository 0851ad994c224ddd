#pragma once

#include "rendersession.h"

// Draws input and output waveforms with the oscillator envelope over them, and the
// 0-200 Hz spectrum of input and output, into a PNG. Returns false if it cannot be written.
bool writeplot (const rendertrace& trace, const juce::File& file, const juce::String& title, juce::String& error);

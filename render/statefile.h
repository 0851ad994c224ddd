#pragma once

#include "plugin/processor.h"

// The plug-in's saved state ends with a zero byte (a C string, as hosts receive it). The
// state file leaves it out, so it is plain text; reading adds it back, so the loader gets
// exactly what a host would pass, and files written with the byte still load.
constexpr juce::int64 largeststatefile = 1 << 20; // the largest valid state is a few kB

// Loads the state file into the processor. Refuses anything over largeststatefile without
// reading further, and a state the plug-in's loader rejects, with the loader's reason.
bool loadstatefile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error);

// The processor's state as a state file holds it.
juce::MemoryBlock statefilebytes (OkavelAudioProcessor& processor);

#pragma once

#include "plugin/processor.h"

// A preset file holds the text the editor's "Copy preset" puts on the clipboard: one line,
// "3," and the seven values, each followed by a comma. A few bytes; anything over this is
// not one.
constexpr juce::int64 largestpresetfile = 4096;

// Reads the preset file into the processor's current program, as the editor's paste does.
// Refuses, leaving the program as it was: a file that is not preset text, one the plug-in's
// reader rejects (with its reason), and values outside 0 to 1, which a paste would keep but
// the parameters could only clamp.
bool loadpresetfile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error);

// "tight-kick" for ".../tight-kick.txt": what the preset is called in a plot's title.
juce::String presetname (const juce::String& path);

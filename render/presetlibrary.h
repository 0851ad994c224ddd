#pragma once

#include "plugin/processor.h"

// The preset --preset names: a preset file by its path, or else a factory preset by its
// name or file name ("tight-kick", "Tight kick"). Loaded into the processor's current
// program as the editor loads it; false, with the reason, for neither.
bool loadpreset (OkavelAudioProcessor& processor, const juce::String& pathorname, juce::String& error);

// --list-presets: one line a factory preset, its file name, its name and what it is for, in
// columns at least two spaces apart.
juce::String presetlist();

// Where the factory presets lie as files beside an installed okavel-render
// (/usr/share/okavel/presets); empty when they are not there, as in a build tree.
juce::String installedpresetfolder();

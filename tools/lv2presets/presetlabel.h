// The name hosts show for a preset of the library, from its file's name: "tight-kick" is
// "Tight kick".
#pragma once

#include <juce_core/juce_core.h>

inline juce::String presetlabel (const juce::String& filename)
{
    const auto words = filename.replaceCharacter ('-', ' ');
    return words.substring (0, 1).toUpperCase() + words.substring (1);
}

#pragma once

#include <vector>

#include <juce_core/juce_core.h>

// The presets that come with the plug-in: the preset library's files (resources/presets),
// built into the binary so that the editor's menu and the tools reach them wherever the
// plug-in is installed.
struct factorypreset
{
    juce::String file; // the file's name without ".txt": "tight-kick"
    juce::String name; // what menus show: "Tight kick"
    juce::String text; // the preset text, the line the editor's Copy preset writes
};

// Every factory preset, in the order of their file names.
const std::vector<factorypreset>& factorypresets();

// The preset a user means by its name or its file's name, in any case, with or without
// ".txt" ("Tight kick", "tight-kick", "tight-kick.txt"); null for none.
const factorypreset* findfactorypreset (const juce::String& nameorfile);

// The name menus show for a preset of the library, from its file's name: "tight-kick" is
// "Tight kick". Header-only: the hosted tests, which do not link the plug-in, name presets too.
inline juce::String presetlabel (const juce::String& filename)
{
    const auto words = filename.replaceCharacter ('-', ' ');
    return words.substring (0, 1).toUpperCase() + words.substring (1);
}

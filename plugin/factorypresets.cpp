/*
 * Turns the preset files built into the binary into one sorted list, made on first use, and finds
 * entries in it by a normalised file name.
 */
#include "factorypresets.h"

#include <algorithm>

#include "PresetData.h"

namespace
{
    // "Tight kick", "tight-kick.txt" and "TIGHT KICK" all as "tight-kick".
    juce::String asfilename (const juce::String& nameorfile)
    {
        auto text = nameorfile.trim().toLowerCase();
        // Lower-casing has already happened, so ".TXT" is dropped too.
        if (text.endsWith (".txt"))
            text = text.dropLastCharacters (4);
        return text.replaceCharacter (' ', '-');
    }
}

const std::vector<factorypreset>& factorypresets()
{
    // Initialised once even if threads race here, and never changed afterwards, so pointers into
    // it stay valid until exit.
    static const std::vector<factorypreset> presets = [] {
        std::vector<factorypreset> list;
        for (int i = 0; i < PresetData::namedResourceListSize; ++i)
        {
            const auto* resource = PresetData::namedResourceList[i];
            int size = 0;
            const auto* data = PresetData::getNamedResource (resource, size);
            const auto file = juce::String (PresetData::getNamedResourceOriginalFilename (resource)).upToLastOccurrenceOf (".", false, false);
            list.push_back ({ file, presetlabel (file), juce::String::fromUTF8 (data, size).trim() });
        }
        std::sort (list.begin(), list.end(), [] (const auto& a, const auto& b) { return a.file < b.file; });
        return list;
    }();
    return presets;
}

const factorypreset* findfactorypreset (const juce::String& nameorfile)
{
    const auto wanted = asfilename (nameorfile);
    // Only the wanted name is normalised: a resource file with capitals or spaces in its name
    // would never match.
    for (const auto& preset : factorypresets())
        if (preset.file == wanted)
            return &preset;
    return nullptr;
}

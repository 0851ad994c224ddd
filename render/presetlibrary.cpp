/*
 * Resolves a preset argument to a file or a factory preset, and prints the factory presets as a
 * table. Loading a file is left to loadpresetfile, whose error text is extended here when the
 * argument matched neither kind. The descriptions are kept apart from the presets and joined to
 * them by file name.
 */
#include "presetlibrary.h"

#include <algorithm>

#include "presetfile.h"

namespace
{
    // What each factory preset is for, by file name, in a few words for --list-presets.
    const std::pair<const char*, const char*> purposes[] = {
        { "bass-guitar", "a bass guitar or synth bass: E1 under every note, after the pick" },
        { "gentle-full-mix", "a whole mix or drum bus: a touch of weight from the loudest lows" },
        { "live-kick-mic", "a miked kick: keyed under 100 Hz, past the snare and tom bleed" },
        { "long-808-tail", "808s and booming kicks: a low sub ringing on for a second" },
        { "tight-kick", "a kick's own track: a short sub that follows each hit" },
    };

    // A preset whose file name has no entry above gets an empty text, so its line in the list
    // simply ends after the name column.
    juce::String purpose (const factorypreset& preset)
    {
        for (const auto& [file, text] : purposes)
            if (preset.file == file)
                return text;
        return {};
    }
}

juce::String installedpresetfolder()
{
    // Goes from the executable's folder to its sibling: /usr/bin/okavel-render leads to
    // /usr/share/okavel/presets.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getSiblingFile ("share")
                            .getChildFile ("okavel/presets");
    return folder.isDirectory() ? folder.getFullPathName() : juce::String();
}

bool loadpreset (OkavelAudioProcessor& processor, const juce::String& pathorname, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (pathorname);
    const auto* preset = findfactorypreset (pathorname);
    // An existing path wins over a factory preset of the same name. An argument that is neither
    // also goes this way, so that loadpresetfile supplies the start of the error message.
    if (file.exists() || preset == nullptr)
    {
        if (loadpresetfile (processor, pathorname, error))
            return true;
        if (! file.exists())
        {
            juce::StringArray names;
            for (const auto& p : factorypresets())
                names.add (p.file);
            // Appends to the reason already in `error`, so it has to read on from that sentence.
            error << ", nor a factory preset's name (" << names.joinIntoString (", ") << "; --list-presets says what each is for";
            const auto folder = installedpresetfolder();
            error << "; their files are in " << (folder.isNotEmpty() ? folder : juce::String ("resources/presets in Okavel's source")) << ")";
        }
        return false;
    }
    processor.loadfactorypreset (*preset);
    return true;
}

juce::String presetlist()
{
    // Columns two spaces apart at least, so that a script can split the lines.
    int filewidth = 0, namewidth = 0;
    for (const auto& preset : factorypresets())
    {
        // The widths need a full pass before any line is written. With "gentle-full-mix" (15
        // characters) as the longest, the column is 17 wide and "tight-kick" is followed by seven
        // spaces.
        filewidth = std::max (filewidth, preset.file.length() + 2);
        namewidth = std::max (namewidth, preset.name.length() + 2);
    }
    juce::String text;
    for (const auto& preset : factorypresets())
        text << preset.file.paddedRight (' ', filewidth) << preset.name.paddedRight (' ', namewidth) << purpose (preset) << "\n";
    return text;
}

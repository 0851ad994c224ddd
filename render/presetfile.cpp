/*
 * Puts preset text from a size-limited file through three checks: the paste test, the processor's
 * reader, and the range of the values as read. The first two report the text as a whole, the last
 * names the value at fault.
 */
#include "presetfile.h"

#include "limitedread.h"
#include "plugin/parameters.h"

bool loadpresetfile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error)
{
    juce::MemoryBlock bytes;
    if (! readlimited (path, largestpresetfile, "preset file", "a preset is one line of numbers", bytes, error))
        return false;
    const auto text = bytes.toString();
    const auto named = "preset file \"" + path + "\"";
    if (! processor.is_valid_preset_string (text, ','))
    {
        error = named + " is not preset text: it should hold one line like " + processor.get_preset (0, ',') + " (the editor's Copy preset)";
        return false;
    }

    const int program = processor.programs().current();
    // Saved before the load, because the range check below runs only once the program has been
    // overwritten and must be able to put it back.
    const auto before = processor.get_preset (program, ',');
    const auto load = processor.loadpresettext (text, program, ',');
    if (load.failure)
    {
        error = named + " was rejected: " + OkavelAudioProcessor::loadfailuremessage (*load.failure);
        return false;
    }

    // The program holds the values clamped by the parameters; the load gives them as the
    // file has them.
    for (const potindex k : allpots)
    {
        // Exactly 0 and 1 pass; 1.2 is refused, quoting the field's own text.
        const float value = load.values[(size_t) k];
        if (value < 0.0f || value > 1.0f)
        {
            processor.loadpresettext (before, program, ',');
            error = named + ": its " + potfacts (k).name + " value is " + load.fields[(size_t) k] + ", outside 0 to 1";
            return false;
        }
    }
    return true;
}

juce::String presetname (const juce::String& path)
{
    // An absolute path stands as it is, and only the last extension goes: "kick.v2.txt" gives
    // "kick.v2".
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileNameWithoutExtension();
}

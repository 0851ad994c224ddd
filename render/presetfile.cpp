#include "presetfile.h"

#include "framework/dovetail_numbers.h"
#include "limitedread.h"
#include "plugin/parameters.h"
#include "statefile.h"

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
    const auto before = processor.get_preset (program, ',');
    const auto logbefore = processor.get_debug_text();
    processor.set_preset (text, program, ',', true);
    const auto message = loggedsince (processor, logbefore);
    if (message.isNotEmpty())
    {
        error = named + " was rejected: " + message;
        return false;
    }

    // The values as the file has them (the program holds them clamped by the parameters),
    // read as the plug-in's reader reads them, which has just accepted every one; the first
    // field is the format version.
    const auto fields = juce::StringArray::fromTokens (text.trim(), ",", "");
    for (int k = 0; k < potcount; ++k)
    {
        float value = 0.0f;
        juce::String unused;
        dovetail_numbers::readfloat (fields[k + 1], value, unused);
        if (value < 0.0f || value > 1.0f)
        {
            processor.set_preset (before, program, ',', false);
            error = named + ": its " + potfacts (k).name + " value is " + fields[k + 1] + ", outside 0 to 1";
            return false;
        }
    }
    return true;
}

juce::String presetname (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileNameWithoutExtension();
}

#include "statefile.h"

#include "limitedread.h"

bool loadstatefile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error)
{
    juce::MemoryBlock blob;
    if (! readlimited (path, largeststatefile, "state file", "a saved state is a few kB", blob, error))
        return false;
    if (blob.isEmpty() || blob[blob.getSize() - 1] != 0)
        blob.append ("", 1);

    // The loader reports a rejected state in the processor's message log only.
    const auto logbefore = processor.get_debug_text();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto message = loggedsince (processor, logbefore);
    if (message.isNotEmpty())
    {
        error = "state file \"" + path + "\" was rejected: " + message;
        return false;
    }
    return true;
}

juce::String loggedsince (OkavelAudioProcessor& processor, const juce::String& logbefore)
{
    const auto logafter = processor.get_debug_text();
    if (logafter == logbefore)
        return {};
    const auto line = juce::StringArray::fromLines (logafter.trimEnd()).strings.getLast();
    return line.fromFirstOccurrenceOf (" ", false, false);
}

juce::MemoryBlock statefilebytes (OkavelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    if (! blob.isEmpty() && blob[blob.getSize() - 1] == 0)
        blob.setSize (blob.getSize() - 1);
    return blob;
}

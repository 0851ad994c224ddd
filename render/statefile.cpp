/*
 * Converts between the processor's zero-terminated state and the plain text kept in a file, adding
 * the last byte on loading and dropping it on saving.
 */
#include "statefile.h"

#include "limitedread.h"

bool loadstatefile (OkavelAudioProcessor& processor, const juce::String& path, juce::String& error)
{
    juce::MemoryBlock blob;
    if (! readlimited (path, largeststatefile, "state file", "a saved state is a few kB", blob, error))
        return false;
    // The empty test comes first because size minus one would wrap around; an empty file becomes a
    // single zero byte, and the loader decides on it. The literal's own terminator is the byte
    // appended.
    if (blob.isEmpty() || blob[blob.getSize() - 1] != 0)
        blob.append ("", 1);

    if (const auto failure = processor.loadstate (blob.getData(), (int) blob.getSize()))
    {
        error = "state file \"" + path + "\" was rejected: " + OkavelAudioProcessor::loadfailuremessage (*failure);
        return false;
    }
    return true;
}

juce::MemoryBlock statefilebytes (OkavelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    if (! blob.isEmpty() && blob[blob.getSize() - 1] == 0)
        blob.setSize (blob.getSize() - 1);
    return blob;
}

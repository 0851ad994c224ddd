#pragma once

#include <juce_core/juce_core.h>

// What a WAV or AIFF header says, read independently of JUCE's reader: where the sample
// data starts (to count the frames really present) and the encoding (to name one that
// cannot be read).
struct headerfacts
{
    bool recognised = false, wav = false;
    int formattag = 0, bits = 0;     // WAV only; an extensible format's tag is its sub-format's
    juce::String compression;        // AIFF-C only: the COMM chunk's compression type
    juce::int64 declaredframes = -1; // AIFF only: the COMM chunk's frame count
    juce::int64 datastart = -1;
    bool databeforefmt = false;
};

headerfacts inspectheader (const juce::File& file);

// "64-bit floating-point WAV", "A-law WAV", "AIFF-C 'ima4'", ...; empty when unknown.
juce::String encodingname (const headerfacts& facts);

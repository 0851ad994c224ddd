#pragma once

#include <juce_core/juce_core.h>

// What the command line asked for. Parameter values stay text: the processor's own
// text-to-value functions read them, exactly as a host's text entry would.
struct renderoptions
{
    juce::String input, output;
    int blocksize = 512;
    int bits = 32;
    int program = 0;     // 1-based; 0: leave the program alone
    double phase = -1.0; // sub-oscillator start phase in cycles; negative: as a new instance starts
    juce::String statefile, savestatefile, plotfile;
    bool listparams = false, quiet = false, help = false, version = false;
    juce::StringPairArray parametertexts; // parameter ID -> typed text
    juce::StringArray parameterorder;     // IDs in the order given
};

// Parses argv; on a mistake returns false with a one-line message in `error`.
bool parseoptions (const juce::StringArray& args, const juce::StringArray& parameterids, renderoptions& options, juce::String& error);

// Whether `text` reads as a value for the parameter, rather than falling back to 0.
bool readablevalue (const juce::String& id, const juce::String& text);

juce::String usage();

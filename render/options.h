#pragma once

#include <map>

#include <juce_core/juce_core.h>

struct parameterfacts;

// What the command line asked for. A parameter's value typed in a form hosts take is read
// by the processor's own text-to-value function, exactly as a host's text entry reads it.
struct renderoptions
{
    juce::String input, output;
    int blocksize = 512;
    int bits = 0;        // 0: the output format's own (outputformat.h)
    int program = 0;     // 1-based; 0: leave the program alone
    double phase = -1.0; // sub-oscillator start phase in cycles; negative: as a new instance starts
    juce::String statefile, presetfile, savestatefile, plotfile;
    bool listparams = false, listpresets = false, quiet = false, help = false, version = false, overwrite = false;
    double tailseconds = 0.0;                      // silence rendered after the input, for the sound to ring out
    bool tailauto = false;                         // instead: until the output falls below tailfloordb, at most tailcap seconds
    double gaindb = 0.0;                           // applied to the output after the plug-in
    std::map<juce::String, float> parametervalues; // parameter ID -> normalised value
    juce::StringArray parameterorder;              // IDs in the order given
};

// Parses argv; on a mistake returns false with a one-line message in `error`.
bool parseoptions (const juce::StringArray& args, renderoptions& options, juce::String& error);

// The normalised value of `text` typed for the parameter; false, with a message naming the
// parameter, its range and its forms, when the text is out of range or in another form.
// Hosts' text entry clamps and guesses; a command line should not.
bool readvalue (const parameterfacts& row, const juce::String& text, float& value, juce::String& error);

// What the parameter takes, as the messages and --list-params say it: "20 to 100 Hz (N, Nhz)".
juce::String acceptedvalues (const parameterfacts& row);

juce::String usage();

// Where --tail auto stops: the output below this level for tailquiet seconds, or tailcap
// seconds after the input, whichever comes first.
constexpr double tailfloordb = -90.0, tailquiet = 0.1, tailcap = 30.0;

/*
 * Turns an output's name into one of three formats and derives the rest from that choice: the
 * display name, the default sample size, whether a requested size fits, and the JUCE object. A
 * refusal returns false with its reason in `error`, and a refused name leaves `format` as the
 * caller had it.
 */
#include "outputformat.h"

namespace
{
    const juce::StringArray extensions { ".wav", ".flac", ".aif", ".aiff" };
}

bool formatfromname (const juce::String& name, bool stream, outputformat& format, juce::String& error)
{
    // Only the last component's extension: "takes.v2/mix" has none.
    const auto leaf = name.fromLastOccurrenceOf ("/", false, false);
    const auto extension = leaf.contains (".") ? leaf.fromLastOccurrenceOf (".", true, false).toLowerCase() : juce::String();
    // A stream falls back to WAV only when its extension is not in the list, so a FIFO named
    // "out.flac" still gets FLAC.
    if (extension == ".wav" || (stream && ! extensions.contains (extension)))
        format = outputformat::wav;
    else if (extension == ".flac")
        format = outputformat::flac;
    else if (extension == ".aif" || extension == ".aiff")
        format = outputformat::aiff;
    else
    {
        // Joins the first three entries with commas and puts the fourth after "or", so this
        // wording relies on the list holding exactly four.
        error = "cannot write output \"" + name + "\": its name should end in " + extensions.joinIntoString (", ", 0, 3) + " or " + extensions[3]
                + ", the formats okavel-render writes";
        return false;
    }
    return true;
}

juce::String formatname (outputformat format)
{
    switch (format)
    {
        case outputformat::wav: return "WAV";
        case outputformat::flac: return "FLAC";
        case outputformat::aiff: return "AIFF";
    }
    return {};
}

int defaultbits (outputformat format) { return format == outputformat::wav ? 32 : 24; }

bool checkbits (outputformat format, int bits, juce::String& error)
{
    // Only 32 is judged here: any other size passes for every format.
    if (format == outputformat::wav || bits != 32)
        return true;
    error = "--bits 32 writes 32-bit float samples, which only WAV holds: " + formatname (format)
            + " takes --bits 16 or 24 (24 when not given), or name the output .wav";
    return false;
}

std::unique_ptr<juce::AudioFormat> makeformat (outputformat format)
{
    switch (format)
    {
        case outputformat::wav: return std::make_unique<juce::WavAudioFormat>();
        case outputformat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case outputformat::aiff: return std::make_unique<juce::AiffAudioFormat>();
    }
    return {};
}

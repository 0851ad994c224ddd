#pragma once

#include <juce_core/juce_core.h>

// Number text for presets and saved states. Independent of the C locale, so a host
// that switched to a decimal comma still reads and writes the same text.
namespace dovetail_numbers
{
    // printf "%g": six significant digits, no trailing zeros, exponent below 1e-4 or from 1e6.
    juce::String formatg (float value);

    // Leading white space, an optional sign and decimal digits; characters after the number
    // are ignored. On failure returns false and describes why in `error`.
    bool readint (const juce::String& text, int& result, juce::String& error);

    // Like the standard string-to-float conversion (decimal or hexadecimal, exponent, trailing
    // text ignored), except that a value that is not finite counts as a failure: it must never
    // reach a program or a parameter.
    bool readfloat (const juce::String& text, float& result, juce::String& error);
}

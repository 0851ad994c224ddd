#pragma once

#include <juce_core/juce_core.h>

// Reads a text field by field, each field ending at a terminator character (a separator
// or a line feed). Unlike a stream's line reader it tells a complete field from one cut
// off by the end of the text, and it never hands out the same field twice.
class dovetail_fieldreader
{
public:
    enum class result { complete, unterminated, exhausted };

    dovetail_fieldreader (juce::String textToRead, juce::juce_wchar fieldTerminator)
        : text (std::move (textToRead)), terminator (fieldTerminator), position (text.getCharPointer())
    {}

    result next (juce::String& field)
    {
        ++fieldnumber;
        if (position.isEmpty())
        {
            field = {};
            return result::exhausted;
        }

        const auto start = position;
        while (! position.isEmpty() && *position != terminator)
            ++position;
        field = juce::String (start, position);

        if (position.isEmpty())
            return result::unterminated;
        ++position;
        return result::complete;
    }

    // One-based number of the field last read.
    int number() const { return fieldnumber; }

private:
    juce::String text;
    juce::juce_wchar terminator;
    juce::String::CharPointerType position;
    int fieldnumber = 0;
};

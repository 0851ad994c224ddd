/*
 * Wraps menu text greedily, measuring word by word and keeping line feeds already in the text.
 */
#include "dovetail_look_n_feel.h"

juce::String dovetail_look_n_feel::add_line_breaks (const juce::String& text, int)
{
    const auto font = getPopupMenuFont();
    const float limit = 150.0f * scale;
    juce::String result;
    float w = 0.0f;

    juce::StringArray words;
    words.addTokens (text, " ", "");
    if (text.endsWithChar (' ') && ! words.isEmpty())
        words.remove (words.size() - 1); // a space at the very end gives no word

    for (const auto& word : words)
    {
        const juce::String prefix = w != 0.0f ? " " : "";
        const bool haslinefeed = word.containsChar ('\n');
        const float m = font.getStringWidthFloat (prefix + (haslinefeed ? word.upToFirstOccurrenceOf ("\n", false, false) : word));
        // The first word on a line is placed however wide it is, so an overlong word stays whole.
        if (w == 0.0f || w + m < limit)
        {
            result << prefix << word;
        }
        else
        {
            result << "\n" << word;
            w = 0.0f;
        }
        // After a word with its own line feed, only the part behind the last one counts towards
        // the new line.
        w = haslinefeed ? font.getStringWidthFloat (word.fromLastOccurrenceOf ("\n", false, false)) : w + m;
    }
    return result;
}

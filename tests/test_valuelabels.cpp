// The texts drawn on the five labelled controls, and on Dry and Wet while they are adjusted.
#include <gtest/gtest.h>

#include "plugin/valuelabels.h"

namespace
{
    struct labelcase
    {
        int control;
        float value;
        const char* text;
    };

    TEST (ValueLabels, Table)
    {
        const labelcase cases[] = {
            // The default program.
            { 0, 0.58f, "51Hz" },
            { 1, 0.02f, "-71dB" },
            { 2, 0.17f, "94ms" },
            { 3, 0.18f, "289ms" },
            { 4, 0.0f, "100Hz" },
            // Both ends of every range.
            { 0, 0.0f, "20Hz" },
            { 0, 1.0f, "100Hz" },
            { 1, 0.0f, "Off" },
            { 1, 1.0f, "-3dB" },
            { 2, 0.0f, "50ms" },
            { 2, 1.0f, "500ms" },
            { 3, 0.0f, "150ms" },
            { 3, 1.0f, "1500ms" },
            { 4, 1.0f, "Off" },
            // The lowpass switches to kHz at 10000 Hz and shows "Off" only at the very top.
            { 4, 0.999f, "20kHz" },
            { 4, 0.6f, "2402Hz" },
            { 4, 0.7f, "4080Hz" },
            // The threshold turns "Off" below a rounded level of -95 dB.
            { 1, 0.0048f, "Off" },
            { 1, 0.0049f, "-95dB" },
            // No label on the switch, Dry and Wet.
            { 5, 1.0f, "" },
            { 6, 0.5f, "" },
            { 7, 0.5f, "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (valuelabel (controlindex { c.control }, c.value), juce::String (c.text)) << "control " << c.control << " at " << c.value;
    }

    // Dry and Wet, which carry no label, read as gains in whole decibels while adjusted;
    // the labelled controls and the switch have no readout.
    TEST (ValueLabels, Readouts)
    {
        const labelcase cases[] = {
            { 6, 1.0f, "0dB" },     { 6, 0.5f, "-6dB" },        { 6, 0.999f, "0dB" }, { 7, 0.18f, "-15dB" }, { 7, 0.1f, "-20dB" }, { 7, 0.0f, "Off" },
            { 6, 0.00001f, "Off" }, { 6, 0.0000178f, "-95dB" }, { 0, 0.58f, "" },     { 4, 0.0f, "" },       { 5, 1.0f, "" },      { -1, 0.5f, "" },
            { 8, 0.5f, "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (readoutlabel (controlindex { c.control }, c.value), juce::String (c.text)) << "control " << c.control << " at " << c.value;
    }

    // Every label and readout is drawable from the glyph strip "0123456789kHzOffmsdB-" in
    // the six cells a disc has room for.
    TEST (ValueLabels, OnlyDrawableCharacters)
    {
        const juce::String glyphs ("0123456789kHzOffmsdB-");
        for (int control = 0; control < 8; ++control)
            for (int i = 0; i <= 1000; ++i)
            {
                const auto text =
                    valuelabel (controlindex { control }, (float) i / 1000.0f) + readoutlabel (controlindex { control }, (float) i / 1000.0f);
                EXPECT_TRUE (text.containsOnly (glyphs)) << text;
                EXPECT_LE (text.length(), 6) << text;
            }
    }
}

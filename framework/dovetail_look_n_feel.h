#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's popup-menu look: holds the interface scale and wraps long texts.
class dovetail_look_n_feel : public juce::LookAndFeel_V4
{
public:
    // Line feeds between words so each line fits 150 * scale pixels of the menu font.
    juce::String add_line_breaks (const juce::String& text, int width = 0);

    float scale = 1.0f;
};

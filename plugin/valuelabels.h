#pragma once

#include <juce_core/juce_core.h>

// The text drawn on a labelled control (0 Frequency, 1 Threshold, 2 Attack, 3 Release,
// 4 Sidechain lowpass) for its normalised value: a whole number with a unit the label
// glyph strip can draw ("Hz", "kHz", "dB", "ms"), or "Off". Empty for other controls.
juce::String valuelabel (int control, float value);

#pragma once

#include <juce_core/juce_core.h>

// The text drawn on editor control `control` for its normalised value; empty for controls
// without a label.
juce::String valuelabel (int control, float value);

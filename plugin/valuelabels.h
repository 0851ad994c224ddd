#pragma once

#include <juce_core/juce_core.h>

// The text drawn on editor control `control` for its normalised value; empty for controls
// without a label.
juce::String valuelabel (int control, float value);

// The text drawn on control `control` while it is adjusted, for controls without a label of
// their own that are not switches; empty for the others.
juce::String readoutlabel (int control, float value);

#pragma once

#include <juce_core/juce_core.h>

#include "parameterindexes.h"

// The text drawn on editor control `control` for its normalised value; empty for controls
// without a label.
juce::String valuelabel (controlindex control, float value);

// The text drawn on control `control` while it is adjusted, for controls without a label of
// their own that are not switches; empty for the others.
juce::String readoutlabel (controlindex control, float value);

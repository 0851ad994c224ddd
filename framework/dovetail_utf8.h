#pragma once

#include <juce_core/juce_core.h>

// Text from outside (a host's saved state, the clipboard) can hold bytes that are not
// UTF-8; JUCE's string walking would then step past the end. Such bytes become U+FFFD.
juce::String dovetail_valid_utf8 (const juce::String& text);

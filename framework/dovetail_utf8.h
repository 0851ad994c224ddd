#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

// Text from outside (a host's saved state, the clipboard, a program name a host sets) can
// hold bytes that are not UTF-8. JUCE's own check lets some of them through (overlong forms,
// surrogates), and a juce::String holding those counts fewer bytes than it stores: a writer
// that trusts the count then drops the text's end, its terminating zero included.

// Whether the bytes are well-formed UTF-8 in the strict sense: no overlong form, no
// surrogate, nothing above U+10FFFF. A zero byte ends the text.
bool dovetail_is_valid_utf8 (const char* bytes, size_t length);

// The text with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
juce::String dovetail_valid_utf8 (const juce::String& text);

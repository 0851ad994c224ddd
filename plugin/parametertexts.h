#pragma once

#include <juce_core/juce_core.h>

// The texts hosts show for a normalised value and read back from typed text; values are
// clamped to 0..1 and typed "nan" reads as 0.
juce::String tofreq (float v, int maximumlength);
juce::String tothreshold (float v, int maximumlength);
juce::String toattack (float v, int maximumlength);
juce::String torelease (float v, int maximumlength);
juce::String tocutoff (float v, int maximumlength);
juce::String tonormalized (float v, int maximumlength);
juce::String tobool (bool b, int maximumlength);
juce::String toswitch (float v, int maximumlength);

float fromfreq (const juce::String& t);
float fromthreshold (const juce::String& t);
float fromattack (const juce::String& t);
float fromrelease (const juce::String& t);
float fromcutoff (const juce::String& t);
float fromnormalized (const juce::String& t);
bool frombool (const juce::String& t);
float fromswitch (const juce::String& t);

// The texts the editor draws on a control: a whole number with a unit the label glyph strip
// can draw ("Hz", "kHz", "dB", "ms"), or "Off".
juce::String labelfreq (float v);
juce::String labelthreshold (float v);
juce::String labelattack (float v);
juce::String labelrelease (float v);
juce::String labelcutoff (float v);
// A linear gain 0..1 in whole decibels, "Off" where it is silence for any listener.
juce::String labelgain (float v);

#pragma once

#include <juce_core/juce_core.h>

// Reads a whole file the user named, refusing a folder and anything over `limit` bytes
// without reading further (/dev/zero never ends). `what` names the file in messages
// ("state file"); `toolarge` says what the file should hold instead ("a saved state is a few kB").
bool readlimited (const juce::String& path, juce::int64 limit, const juce::String& what, const juce::String& toolarge, juce::MemoryBlock& into,
                  juce::String& error);

// Anchors the JUCE modules (with plug-in hosting enabled) in the okavel_hosting library.
#include <juce_audio_processors/juce_audio_processors.h>

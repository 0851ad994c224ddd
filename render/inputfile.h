#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The file to render, opened for streaming. `frames` is what the file really holds: a
// header that promises more is not believed (and nothing is allocated for it).
struct inputaudio
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0, promised = 0;
    bool headerlies() const { return promised > frames; }
};

// Opens `path`; on failure says why: missing, empty, a folder, a FIFO, unreadable, which
// encoding it cannot decode, or that it holds no audio.
bool openinput (const juce::String& path, inputaudio& into, juce::String& error);

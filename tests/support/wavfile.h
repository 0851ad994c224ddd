#pragma once
// WAV files for the tests that render through files: 32-bit float out, any WAV back in.
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

namespace wavfile
{
    // Replaces the file with the audio as 32-bit float samples; false when it cannot be written.
    inline bool write (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // The file's samples, empty when it is no WAV; its rate and bit depth where asked for.
    inline juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        if (bits != nullptr)
            *bits = (int) reader->bitsPerSample;
        return audio;
    }
}

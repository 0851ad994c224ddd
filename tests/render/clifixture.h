#pragma once
// The renderer's tests' fixture: a folder of their own holding a two-second input of kicks.
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/render/rendercli.h"
#include "tests/support/harness.h"

namespace rendercli
{
    class Cli : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folderfile;
        juce::File folder;
        juce::File input;

        void SetUp() override
        {
            folder = folderfile.getFile();
            folder.createDirectory();
            input = folder.getChildFile ("kicks.wav");
            write (input, harness::kicks (2, 96000, 48000.0f, 12000), 48000.0);
        }
        void TearDown() override { folder.deleteRecursively(); }

        static void write (const juce::File& f, const std::vector<std::vector<float>>& data, double rate)
        {
            juce::AudioBuffer<float> buffer ((int) data.size(), (int) data[0].size());
            for (size_t c = 0; c < data.size(); ++c)
                buffer.copyFrom ((int) c, 0, data[c].data(), (int) data[c].size());
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned) data.size(), 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        static juce::AudioBuffer<float> read (const juce::File& f, double* rate = nullptr, int* bits = nullptr)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
            if (reader == nullptr)
                return {};
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            if (rate != nullptr)
                *rate = reader->sampleRate;
            if (bits != nullptr)
                *bits = (int) reader->bitsPerSample;
            return buffer;
        }
    };
}

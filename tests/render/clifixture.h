/*
 * Gives each test a fresh temporary folder with a stereo 48 kHz input, made before the test body
 * runs and deleted after it. A derived fixture that overrides SetUp or TearDown must call these,
 * since folder and input are empty until SetUp has run.
 */
#pragma once
// The renderer's tests' fixture: a folder of their own holding a two-second input of kicks.
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/rendercli.h"
#include "tests/support/harness.h"
#include "tests/support/wavfile.h"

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

        // The buffer takes its length from the first channel, so data needs at least one channel
        // and none longer than the first.
        static void write (const juce::File& f, const std::vector<std::vector<float>>& data, double rate)
        {
            juce::AudioBuffer<float> buffer ((int) data.size(), (int) data[0].size());
            for (size_t c = 0; c < data.size(); ++c)
                buffer.copyFrom ((int) c, 0, data[c].data(), (int) data[c].size());
            ASSERT_TRUE (wavfile::write (f, buffer, rate)) << f.getFullPathName();
        }

        static juce::AudioBuffer<float> read (const juce::File& f, double* rate = nullptr, int* bits = nullptr)
        {
            return wavfile::read (f, rate, bits);
        }
    };
}

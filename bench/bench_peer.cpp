// Okavel and mda SubSynth ("Key Osc." mode) through JUCE's LV2 host, on the same generated
// kick loop, blocks interleaved so both see the same machine state. Prints ns per stereo
// frame for each and the ratio, and beside them the floor loop (bench/floorloop.h) on the
// same blocks: the best ratio the per-sample work itself would allow.
#include <chrono>
#include <cmath>
#include <cstdio>

#include <juce_audio_processors/juce_audio_processors.h>

#include "bench/floorloop.h"
#include "tests/support/temporaryhome.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blocksize = 512;

    std::unique_ptr<juce::AudioPluginInstance> loadlv2 (const juce::String& folder, const juce::String& uri)
    {
        juce::LV2PluginFormat format;
        format.searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rate, blocksize, error);
        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (2, 2, rate, blocksize);
            instance->prepareToPlay (rate, blocksize);
        }
        return instance;
    }

    juce::AudioBuffer<float> kickloop (int seconds)
    {
        juce::AudioBuffer<float> loop (2, (int) rate * seconds);
        for (int i = 0; i < loop.getNumSamples(); ++i)
        {
            const int t = i % 12000; // 240 BPM kicks
            const float v = 0.8f * std::exp (-(float) t / 4000.0f) * std::sin (2.0f * 3.14159265f * 55.0f * (float) t / (float) rate);
            loop.setSample (0, i, v);
            loop.setSample (1, i, 0.9f * v);
        }
        return loop;
    }
}

int main()
{
    // JUCE's LV2 world also loads ~/.lv2: an empty HOME keeps an installed copy out of the way.
    const temporaryhome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    auto okavel = loadlv2 (juce::File (OKAVEL_LV2_BUNDLE).getParentDirectory().getFullPathName(), OKAVEL_LV2URI);
    auto mda = loadlv2 ("/usr/lib/lv2", "http://drobilla.net/plugins/mda/SubSynth");
    if (okavel == nullptr || mda == nullptr)
    {
        std::fprintf (stderr, "could not load %s\n", okavel == nullptr ? "Okavel" : "mda SubSynth (install mda-lv2)");
        return 1;
    }
    for (auto* p : mda->getParameters())
        if (p->getName (100).containsIgnoreCase ("type"))
            p->setValueNotifyingHost (1.0f); // "Key Osc.": the oscillator mode, a type value of at least 0.857

    const auto source = kickloop (60);
    juce::AudioBuffer<float> buffer (2, blocksize);
    juce::MidiBuffer midi;
    double seconds[3] = { 0, 0, 0 };
    juce::AudioPluginInstance* plugins[2] = { okavel.get(), mda.get() };
    floorloop floor;

    for (int pass = 0; pass < 3; ++pass)
        for (int start = 0; start + blocksize <= source.getNumSamples(); start += blocksize)
            for (int k = 0; k < 3; ++k)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, source, c, start, blocksize);
                const auto t0 = std::chrono::steady_clock::now();
                if (k < 2)
                    plugins[k]->processBlock (buffer, midi);
                else
                    floor.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blocksize);
                seconds[k] += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            }

    const double frames = 3.0 * (double) (source.getNumSamples() / blocksize * blocksize);
    const double okavelns = seconds[0] / frames * 1e9, mdans = seconds[1] / frames * 1e9, floorns = seconds[2] / frames * 1e9;
    std::printf ("LV2 host, 48 kHz stereo, %d-frame blocks, 3 x 60 s of kicks\n", blocksize);
    std::printf ("  Okavel             %6.2f ns per stereo frame\n", okavelns);
    std::printf ("  mda SubSynth (Key) %6.2f ns per stereo frame\n", mdans);
    std::printf ("  ratio mda/Okavel   %6.2f\n", mdans / okavelns);
    std::printf ("  floor loop         %6.2f ns per stereo frame, in process (ratio mda/floor %.2f)\n", floorns, mdans / floorns);
    std::printf ("  Okavel/floor       %6.2f\n", okavelns / floorns);
    return 0;
}

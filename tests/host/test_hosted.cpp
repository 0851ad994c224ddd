// The shipped VST3 and LV2 bundles, loaded through JUCE's hosting classes.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/factorypresets.h"
#include "tests/host/loadbundle.h"
#include "tests/support/referenceengine.h"

namespace
{
    using format = bundle;

    std::unique_ptr<juce::AudioPluginInstance> load (format f, double rate = 48000.0, int block = 512) { return loadbundle (f, rate, block); }

    juce::AudioProcessorParameter* byname (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    const char* const names[] = { "Frequency", "Threshold", "Attack", "Release", "Sidechain lowpass", "Monitor sidechain", "Dry", "Wet" };

    void kick (juce::AudioBuffer<float>& buffer, int offset)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const int t = (offset + i) % 12000;
            const float v = 0.8f * std::exp (-(float) t / 4000.0f) * std::sin (2.0f * 3.14159265f * 60.0f * (float) t / 48000.0f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    }

    // Processes `blocks` blocks of kicks and returns the output's summed difference from the input.
    double render (juce::AudioPluginInstance& p, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double difference = 0;
        for (int b = 0; b < blocks; ++b)
        {
            kick (buffer, b * 512);
            juce::AudioBuffer<float> input (buffer);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    EXPECT_TRUE (std::isfinite (buffer.getSample (c, i)));
                    difference += std::abs (buffer.getSample (c, i) - input.getSample (c, i));
                }
        }
        return difference;
    }

    class Hosted : public ::testing::TestWithParam<format>
    {};

    TEST_P (Hosted, LoadsWithItsParametersAndPrograms)
    {
        auto p = load (GetParam());
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName(), "Okavel");
        for (const char* name : names)
            EXPECT_NE (byname (*p, name), nullptr) << name;

        // LV2 lists programs as presets in the host's own order, and the preset library's
        // bundle beside the plug-in's adds its presets: compare the sets.
        juce::StringArray programs, expected;
        for (int i = 0; i < p->getNumPrograms(); ++i)
            programs.add (p->getProgramName (i));
        for (int i = 1; i <= 20; ++i)
            expected.add ("Program " + juce::String (i));
        if (GetParam() == format::lv2)
            for (const auto& file : juce::File (OKAVEL_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.txt"))
                expected.add (presetlabel (file.getFileNameWithoutExtension()));
        EXPECT_EQ (p->getNumPrograms(), expected.size());
        if (GetParam() == format::lv2)
            programs.sort (true), expected.sort (true);
        EXPECT_EQ (programs, expected);

        auto* freq = byname (*p, "Frequency");
        ASSERT_NE (freq, nullptr);
        if (GetParam() == format::lv2)
        {
            // LV2 hosts see the control ports, in hertz and gains.
            EXPECT_NEAR (freq->getCurrentValueAsText().getFloatValue(), 50.8666f, 1e-3f);
            EXPECT_NEAR (byname (*p, "Dry")->getCurrentValueAsText().getFloatValue(), 1.0f, 1e-6f);
        }
        else
        {
            EXPECT_NEAR (freq->getValue(), 0.58f, 1e-6f);
            EXPECT_NEAR (byname (*p, "Dry")->getValue(), 1.0f, 1e-6f);
        }
        if (GetParam() == format::vst3)
        {
            // VST3 reaches the plug-in's own text functions both ways.
            EXPECT_EQ (freq->getText (freq->getValue(), 100), "51hz");
            EXPECT_EQ (byname (*p, "Threshold")->getCurrentValueAsText(), "-70.96db");
            EXPECT_EQ (byname (*p, "Monitor sidechain")->getCurrentValueAsText(), "off");
            EXPECT_NEAR (freq->getValueForText ("100hz"), 1.0f, 1e-6f);
            auto* lowpass = byname (*p, "Sidechain lowpass");
            EXPECT_EQ (lowpass->getText (lowpass->getValueForText ("2k"), 100), "2000hz");
        }
    }

    TEST_P (Hosted, AddsTheSubAndPassesDryAlone)
    {
        auto p = load (GetParam());
        ASSERT_NE (p, nullptr);
        EXPECT_GT (render (*p, 200), 10.0) << "the oscillator sounds under a kick";

        byname (*p, "Wet")->setValueNotifyingHost (0.0f);
        render (*p, 2); // LV2 delivers parameter changes at the next block; let Wet's 10 ms ramp finish
        EXPECT_EQ (render (*p, 50), 0.0) << "Dry 1, Wet 0: the input, untouched";
    }

    // The frequency between 20 and 120 Hz at which `samples` hold the most energy, found to
    // a tenth of a hertz by a Goertzel filter at each step.
    double strongestfrequency (const std::vector<float>& samples, double rate)
    {
        double best = 0, bestpower = -1;
        for (double hz = 20.0; hz <= 120.0; hz += 0.1)
        {
            const double coefficient = 2.0 * std::cos (2.0 * 3.14159265358979 * hz / rate);
            double s1 = 0, s2 = 0;
            for (const float x : samples)
            {
                const double s0 = x + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            if (power > bestpower)
                bestpower = power, best = hz;
        }
        return best;
    }

    // The wet signal alone (Dry 0) is the sub: its pitch is the one Frequency is set to,
    // 20 Hz times 5 to the power of the parameter's value. Each format's host sets it in its
    // own terms: the VST3's normalised value; the LV2's control port, in hertz.
    TEST_P (Hosted, SubSoundsAtTheSetFrequency)
    {
        const struct
        {
            float value;
            double hz;
        } cases[] = { { 0.25f, 29.91 }, { 0.75f, 66.87 } };
        for (const auto& c : cases)
        {
            auto p = load (GetParam());
            ASSERT_NE (p, nullptr);
            auto* freq = byname (*p, "Frequency");
            freq->setValueNotifyingHost (GetParam() == format::vst3 ? c.value : freq->getValueForText (juce::String (c.hz)));
            byname (*p, "Dry")->setValueNotifyingHost (0.0f);
            render (*p, 50); // the glide to the new frequency, and the ramp of Dry

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            std::vector<float> output;
            for (int b = 50; b < 250; ++b)
            {
                kick (buffer, b * 512);
                p->processBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            }
            EXPECT_NEAR (strongestfrequency (output, 48000.0), c.hz, 0.3) << "Frequency " << c.value;
        }
    }

    TEST_P (Hosted, StateRoundTrip)
    {
        auto p = load (GetParam());
        ASSERT_NE (p, nullptr);
        byname (*p, "Release")->setValueNotifyingHost (0.75f);
        byname (*p, "Monitor sidechain")->setValueNotifyingHost (1.0f);
        render (*p, 1);

        juce::MemoryBlock saved;
        p->getStateInformation (saved);

        byname (*p, "Release")->setValueNotifyingHost (0.1f);
        byname (*p, "Monitor sidechain")->setValueNotifyingHost (0.0f);
        render (*p, 1);
        p->setStateInformation (saved.getData(), (int) saved.getSize());
        render (*p, 1);
        EXPECT_NEAR (byname (*p, "Release")->getValue(), 0.75f, 1e-6f);
        EXPECT_EQ (byname (*p, "Monitor sidechain")->getValue(), 1.0f);

        auto q = load (GetParam());
        ASSERT_NE (q, nullptr);
        q->setStateInformation (saved.getData(), (int) saved.getSize());
        render (*q, 1);
        EXPECT_NEAR (byname (*q, "Release")->getValue(), 0.75f, 1e-6f);
        EXPECT_EQ (byname (*q, "Monitor sidechain")->getValue(), 1.0f);
    }

    // Values a host sets after preparing the plug-in, before its first block, heard as the
    // reference engine hears them: in the VST3 each ramps from the value before it; in the
    // LV2, whose control ports are the values its first run starts from, they are heard from
    // the first sample, as if set before preparing.
    TEST_P (Hosted, ValuesSetBeforeTheFirstBlockFollowTheReference)
    {
        const struct
        {
            const char* what;
            std::vector<std::pair<const char*, float>> values; // parameter name, normalised
        } cases[] = {
            { "monitor on", { { "Monitor sidechain", 1.0f } } },
            { "dry 0", { { "Dry", 0.0f } } },
            { "wet 1, dry 0.3", { { "Wet", 1.0f }, { "Dry", 0.3f } } },
        };
        const bool firstvaluesland = GetParam() == format::lv2;
        for (const auto& c : cases)
        {
            auto p = load (GetParam());
            ASSERT_NE (p, nullptr);
            referenceengine ref;
            auto setreference = [&ref] (const juce::String& name, float value) {
                for (const auto& row : parametertable)
                    if (name == row.name)
                        row.isswitch() ? ref.setmonitor (value > 0.5f) : ref.set (row.pot, value);
            };
            for (const auto& [name, value] : c.values)
            {
                byname (*p, name)->setValueNotifyingHost (value);
                if (firstvaluesland)
                    setreference (name, value);
            }
            ref.prepare (48000.0f);
            if (! firstvaluesland)
                for (const auto& [name, value] : c.values)
                    setreference (name, value);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            double worst = 0;
            for (int b = 0; b < 4; ++b)
            {
                kick (buffer, b * 512);
                std::vector<std::vector<float>> expected (2);
                for (int ch = 0; ch < 2; ++ch)
                    expected[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 512);
                ref.process (expected);
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        worst = std::max (worst, (double) std::abs (buffer.getSample (ch, i) - expected[(size_t) ch][(size_t) i]));
                if (b == 0)
                {
                    EXPECT_NEAR (buffer.getSample (0, 1), expected[0][1], 1e-6) << c.what << ": the block's second sample";
                }
            }
            EXPECT_LT (worst, 1e-6) << c.what;
        }
    }

    // JUCE's VST3 host keeps the component state as base64 inside XML; our own blob is in there.
    juce::MemoryBlock componentstate (const juce::MemoryBlock& hoststate)
    {
        juce::MemoryBlock component;
        if (auto xml = juce::AudioPluginInstance::getXmlFromBinary (hoststate.getData(), (int) hoststate.getSize()))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());
        return component;
    }

    juce::MemoryBlock withcomponentstate (const juce::MemoryBlock& hoststate, const juce::MemoryBlock& component)
    {
        auto xml = juce::AudioPluginInstance::getXmlFromBinary (hoststate.getData(), (int) hoststate.getSize());
        auto* child = xml->getChildByName ("IComponent");
        child->deleteAllTextElements();
        child->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioPluginInstance::copyXmlToBinary (*xml, result);
        return result;
    }

    // Program names travel in the state through the host: rename one inside the saved
    // blob, load it into a fresh instance, and find the name again in that instance's state.
    TEST (HostedVST3, ProgramNamesTravelInTheState)
    {
        auto p = load (format::vst3);
        ASSERT_NE (p, nullptr);
        byname (*p, "Wet")->setValueNotifyingHost (0.4f);
        render (*p, 1);
        juce::MemoryBlock saved;
        p->getStateInformation (saved);

        auto component = componentstate (saved);
        auto text = juce::String::fromUTF8 (static_cast<const char*> (component.getData()));
        ASSERT_TRUE (text.startsWith ("3\n0\n0\nProgram 1\n0.58\n")) << text.substring (0, 40);
        const auto renamed = text.replace ("Program 3\n", "Kick Drum\n"); // same length: the wrapper's trailer stays valid
        component.copyFrom (renamed.toRawUTF8(), 0, renamed.getNumBytesAsUTF8());

        auto q = load (format::vst3);
        ASSERT_NE (q, nullptr);
        q->setStateInformation (withcomponentstate (saved, component).getData(), (int) withcomponentstate (saved, component).getSize());
        render (*q, 1);
        EXPECT_NEAR (byname (*q, "Wet")->getValue(), 0.4f, 1e-6f);

        juce::MemoryBlock again;
        q->getStateInformation (again);
        const auto reloaded = juce::String::fromUTF8 (static_cast<const char*> (componentstate (again).getData()));
        EXPECT_TRUE (reloaded.contains ("\nKick Drum\n")) << reloaded.substring (0, 200);
        EXPECT_FALSE (reloaded.contains ("\nProgram 3\n"));
    }

    // A host may prepare the VST3 at a rate nothing runs at (VST3 hosts pass any double): the
    // plug-in keeps the last usable rate, every sample a number, the sub at its pitch for it.
    TEST (HostedVST3, UnusableSampleRatesKeepTheLastUsableOne)
    {
        auto p = load (format::vst3);
        ASSERT_NE (p, nullptr);
        byname (*p, "Dry")->setValueNotifyingHost (0.0f);
        render (*p, 50);

        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        for (const double rate : { 0.0, nan, inf, -inf, 2147483648.0, 1e12, -48000.0, 999.0, 768001.0 })
        {
            p->prepareToPlay (rate, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            std::vector<float> output;
            bool numbers = true;
            for (int b = 0; b < 200; ++b)
            {
                kick (buffer, b * 512);
                p->processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        numbers = numbers && std::isfinite (buffer.getSample (c, i));
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            }
            EXPECT_TRUE (numbers) << rate;
            EXPECT_NEAR (strongestfrequency (output, 48000.0), 50.87, 0.3) << rate;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Bundles, Hosted, ::testing::ValuesIn (builtbundles()), [] (const auto& info) { return bundlename (info.param); });
}

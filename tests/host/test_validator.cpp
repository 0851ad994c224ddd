// What the strictest plug-in validators check, run against the built bundles through
// JUCE's hosting classes.
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/host/loadbundle.h"

namespace
{
    class Validator : public ::testing::TestWithParam<bundle>
    {};

    void kicks (juce::AudioBuffer<float>& buffer, int offset, double rate)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const int t = (offset + i) % (int) (rate / 4);
                buffer.setSample (
                    c, i, 0.8f * std::exp (-(float) t / (float) (rate / 12)) * std::sin (2.0f * 3.14159265f * 60.0f * (float) t / (float) rate));
            }
    }

    // Finite, and no subnormal values leaking out.
    bool clean (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float v = buffer.getSample (c, i);
                if (! std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL)
                    return false;
            }
        return true;
    }

    juce::StringArray values (juce::AudioPluginInstance& p);

    // JUCE 7's LV2 host view (an XEmbedComponent) queues a message holding a raw pointer to
    // itself whenever its embedded window is configured, which every window's first paint
    // does; deleting the view with one still queued crashes the host on the next message
    // loop. So the windows paint now, their configure events are read, and the editor is
    // deleted by a message queued behind whatever they posted.
    void closewhensettled (std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        auto& mm = *juce::MessageManager::getInstance();
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            juce::ComponentPeer::getPeer (i)->performAnyPendingRepaintsNow();
        mm.runDispatchLoopUntil (20);
        bool closed = false;
        juce::MessageManager::callAsync ([&] {
            editor.reset();
            closed = true;
        });
        while (! closed)
            mm.runDispatchLoopUntil (1);
    }

    void processone (juce::AudioPluginInstance& p, int block = 512)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        kicks (buffer, 0, p.getSampleRate());
        p.processBlock (buffer, midi);
    }

    // Parameters the host wrapper adds (bypass, program) are the wrapper's, not ours.
    bool ours (juce::AudioProcessorParameter* param)
    {
        const auto name = param->getName (100);
        return ! name.containsIgnoreCase ("bypass") && name != "Program";
    }

    // Switches compare by position: a host may store 0.13 for "off".
    juce::String comparable (juce::AudioProcessorParameter* param)
    {
        const bool isswitch = param->isBoolean() || param->getNumSteps() == 2;
        return isswitch ? juce::String (param->getValue() >= 0.5f ? "on" : "off") : juce::String (param->getValue(), 5);
    }

    TEST_P (Validator, EveryParametersTextRoundTrips)
    {
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        for (auto* param : p->getParameters())
            if (ours (param))
                for (float v : { 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f })
                {
                    const auto text = param->getText (v, 100);
                    const float back = param->getValueForText (text);
                    // The text shows the value rounded; reading it back lands on the same text.
                    EXPECT_EQ (param->getText (back, 100), text) << param->getName (100) << " at " << v;
                }
    }

    juce::StringArray values (juce::AudioPluginInstance& p)
    {
        juce::StringArray v;
        for (auto* param : p.getParameters())
            v.add (comparable (param));
        return v;
    }

    TEST_P (Validator, StateRestoresEqually)
    {
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        std::minstd_rand random (7);
        for (int round = 0; round < 3; ++round)
        {
            if (round == 1)
                for (auto* param : p->getParameters())
                    if (ours (param))
                        param->setValueNotifyingHost ((float) (random() % 1000) / 1000.0f);
            if (round == 2)
            {
                p->setCurrentProgram (5);
                for (int i = 0; i < 40; ++i)
                {
                    processone (*p);
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the glide runs on the message thread
                }
            }
            processone (*p);

            juce::MemoryBlock state;
            p->getStateInformation (state);
            const auto expected = values (*p);

            auto q = loadbundle (GetParam());
            ASSERT_NE (q, nullptr);
            q->setStateInformation (state.getData(), (int) state.getSize());
            processone (*q);
            const auto restored = values (*q);
            ASSERT_EQ (restored.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_EQ (restored[i], expected[i]) << "round " << round << ", " << p->getParameters()[i]->getName (100);

            juce::MemoryBlock again;
            q->getStateInformation (again);
            EXPECT_EQ (again, state) << "round " << round;
        }
    }

    // A validator's sequence, parameter by parameter: read it, save the state, move it to a
    // random value as automation would, restore the state, read it again, and once more after
    // the message loop ran (a glide left running would move it). Rounds start from a fresh
    // instance, during a program change's glide, after the host set every pot during that
    // glide, and after the host's own Program parameter moved. JUCE's LV2 host keeps its own
    // copy of each value and exchanges values with the plug-in only when a block runs (it
    // sends its changes before the block, learns the plug-in's after it), so for the LV2 a
    // block runs after the move and after the restore.
    TEST_P (Validator, EveryParameterComesBackWhenTheStateIsRestored)
    {
        const bool lv2 = GetParam() == bundle::lv2;
        std::minstd_rand random (3);
        auto& mm = *juce::MessageManager::getInstance();
        for (const juce::String start : { "fresh", "gliding", "automation while gliding", "program parameter" })
        {
            // In a VST3 on Linux the glide runs on the plug-in's own message thread, and JUCE's
            // VST3 host queues the edits the plug-in reports from that thread: it may deliver
            // one of the glide's steps after the newer values it sets here, so what this round
            // reads back depends on timing. The rule itself is checked in Programs.* and here
            // through the LV2, which exchanges values in order with each block.
            if (start == "automation while gliding" && ! lv2)
                continue;
            auto p = loadbundle (GetParam());
            ASSERT_NE (p, nullptr);
            processone (*p);
            const bool gliding = start == "gliding";
            if (start.contains ("gliding"))
            {
                // Program 1 moves away from the defaults, then program 5 (the defaults) glides in.
                for (auto* param : p->getParameters())
                    if (ours (param))
                        param->setValue ((float) (random() % 1000) / 1000.0f);
                processone (*p);
                p->setCurrentProgram (4);
                processone (*p);
                mm.runDispatchLoopUntil (40);
            }
            if (start == "automation while gliding")
            {
                // The host sets every pot before the glide is over: its values are final, the
                // glide must not carry the pots on towards the program's.
                for (auto* param : p->getParameters())
                    if (ours (param))
                        param->setValue ((float) (random() % 1000) / 1000.0f);
                processone (*p);
            }
            auto& parameters = p->getParameters();
            if (start == "program parameter")
                for (auto* param : parameters)
                    if (param->getName (100) == "Program")
                        param->setValue (0.5f);
            mm.runDispatchLoopUntil (40);

            juce::MemoryBlock original;
            p->getStateInformation (original);
            for (auto* param : parameters)
            {
                if (! param->isAutomatable() || param->getName (100).containsIgnoreCase ("bypass"))
                    continue;
                const float before = param->getValue();
                param->setValue ((float) (random() % 1000) / 1000.0f);
                if (lv2)
                    processone (*p);
                mm.runDispatchLoopUntil (40);
                p->setStateInformation (original.getData(), (int) original.getSize());
                if (lv2)
                    processone (*p);
                const float restored = param->getValue();
                // Saved mid-glide, the state holds where the glide was heading, not where it was.
                if (! gliding)
                {
                    EXPECT_NEAR (restored, before, 0.1f) << start << ": " << param->getName (100) << " not restored";
                }
                mm.runDispatchLoopUntil (40);
                EXPECT_FLOAT_EQ (param->getValue(), restored) << start << ": " << param->getName (100) << " moved after the restore";
            }
            juce::MemoryBlock again;
            p->getStateInformation (again);
            EXPECT_EQ (again, original) << start;
        }
    }

    TEST_P (Validator, ProcessesAtEveryRateAndBlockSize)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            auto p = loadbundle (GetParam(), rate, 1024);
            ASSERT_NE (p, nullptr);
            juce::MidiBuffer midi;
            int offset = 0;
            for (int block : { 32, 64, 128, 256, 512, 1024, 2048 })
            {
                // 2048 is larger than announced. JUCE 7.0.5's VST3 wrapper corrupts its heap when
                // a host does that (the VST3 rules forbid it); the LV2 wrapper and the processor
                // itself take it.
                if (block > 1024 && GetParam() == bundle::vst3)
                    continue;
                juce::AudioBuffer<float> buffer (2, block);
                for (int n = 0; n < 20; ++n)
                {
                    kicks (buffer, offset, rate);
                    offset += block;
                    p->processBlock (buffer, midi);
                    ASSERT_TRUE (clean (buffer)) << rate << " Hz, block " << block;
                }
            }
            p->releaseResources();
            p->prepareToPlay (rate, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            kicks (buffer, 0, rate);
            p->processBlock (buffer, midi);
            EXPECT_TRUE (clean (buffer)) << "after release and prepare";
        }
    }

    TEST_P (Validator, ParameterChangesWhileAnotherThreadProcesses)
    {
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        std::atomic<bool> ok { true };
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int b = 0; b < 500; ++b)
            {
                kicks (buffer, b * 512, 48000.0);
                p->processBlock (buffer, midi);
                if (! clean (buffer))
                    ok = false;
            }
        });
        std::minstd_rand random (11);
        const auto& params = p->getParameters();
        for (int i = 0; i < 2000; ++i)
            params[(int) (random() % (unsigned) params.size())]->setValueNotifyingHost ((float) (random() % 1000) / 1000.0f);
        audio.join();
        EXPECT_TRUE (ok.load());
    }

    TEST_P (Validator, EditorOpensAndClosesWhileProcessing)
    {
        // The test command gives every host test a display (its own Xvfb when none is set).
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
        auto p = loadbundle (GetParam());
        ASSERT_NE (p, nullptr);
        std::atomic<bool> running { true };
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int b = 0; running; ++b)
            {
                kicks (buffer, b * 512, 48000.0);
                p->processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
        for (int i = 0; i < 20; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            closewhensettled (editor);
        }
        running = false;
        audio.join();
    }

    INSTANTIATE_TEST_SUITE_P (Bundles, Validator, ::testing::ValuesIn (builtbundles()), [] (const auto& info) { return bundlename (info.param); });
}

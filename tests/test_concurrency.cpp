// Every thread that touches the processor in a real host, at once, for a few seconds.
// Built into the ordinary test binary and, above all, into the ThreadSanitizer build.
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/testview.h"

namespace
{
    double stressseconds()
    {
        if (const char* s = std::getenv ("OKAVEL_STRESS_SECONDS"))
            return std::atof (s);
        return 2.0;
    }

    TEST (Concurrency, AudioAutomationAndMessageThreadsTogether)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (48000, 256);
        const auto ids = [&] {
            juce::StringArray a;
            for (auto* param : p.getParameters())
                a.add (dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID());
            return a;
        }();

        std::atomic<bool> running { true }, allfinite { true };
        std::atomic<long> blocks { 0 }, automations { 0 }, messages { 0 };
        const auto source = harness::kicks (2, 48000, 48000.0f, 9000);

        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            std::minstd_rand random (1);
            size_t position = 0;
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, source[(size_t) c].data() + position, 256);
                position = (position + 256) % (48000 - 256);
                // Some hosts deliver automation on the audio thread itself.
                if (random() % 4 == 0)
                    p.parameters().getParameter (ids[(int) (random() % 8)])->setValueNotifyingHost ((float) (random() % 1000) / 1000.0f);
                p.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            allfinite = false;
                ++blocks;
            }
        });

        std::thread automation ([&] {
            std::minstd_rand random (2);
            while (running)
            {
                p.parameters().getParameter (ids[(int) (random() % 8)])->setValueNotifyingHost ((float) (random() % 1000) / 1000.0f);
                ++automations;
                std::this_thread::yield();
            }
        });

        std::thread message ([&] {
            std::minstd_rand random (3);
            juce::MemoryBlock saved;
            while (running)
            {
                switch (random() % 6)
                {
                    case 0: p.setCurrentProgram ((int) (random() % 20)); break;
                    case 1:
                        if (okaveltestview::glidetimerrunning (p))
                            p.programs().glidestep();
                        break;
                    case 2: p.changeProgramName ((int) (random() % 20), "Name " + juce::String ((int) random() % 100)); break;
                    case 3: p.getStateInformation (saved); break;
                    case 4:
                        if (saved.getSize() > 0)
                            p.setStateInformation (saved.getData(), (int) saved.getSize());
                        break;
                    case 5:
                        p.set_preset ("3,0.5,0.1,0.2,0.3,0.4,0.9," + juce::String ((float) (random() % 100) / 100.0f) + ",", p.getCurrentProgram(),
                                      ',', false);
                        break;
                }
                ++messages;
            }
        });

        std::this_thread::sleep_for (std::chrono::duration<double> (stressseconds()));
        running = false;
        audio.join();
        automation.join();
        message.join();
        p.programs().endglide();

        std::printf ("stress: %ld blocks, %ld automation changes, %ld message-thread operations\n", blocks.load(), automations.load(),
                     messages.load());
        EXPECT_GT (blocks.load(), 100);
        EXPECT_TRUE (allfinite.load());

        // The state is still well formed, every program value finite.
        juce::MemoryBlock state;
        p.getStateInformation (state);
        const auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (state.getData())).trimEnd());
        EXPECT_EQ (lines.size(), 163);
        for (int program = 0; program < 20; ++program)
            for (int i = 0; i < 7; ++i)
                EXPECT_TRUE (std::isfinite (p.programs().value (program, potindex { i })));

        // The engine ends on the values last set: no change was lost in the hand-over.
        const float last[] = { 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f, 0.8f, 0.9f };
        for (int i = 0; i < 8; ++i)
            harness::set (p, ids[i], last[i]);
        std::vector<std::vector<float>> audiobuffer (2, std::vector<float> (2048, 0.0f));
        harness::process (p, audiobuffer, 256);
        for (const potindex k : allpots)
            EXPECT_EQ (okaveltestview::value (p, k), harness::get (p, juce::String (potfacts (k).id))) << (int) k;
        EXPECT_EQ (okaveltestview::monitor (p), 1.0f);
    }

    // The editor takes the meter while blocks are added to it. Every sample adds 0.5, so a
    // reading whose sum is not half its count mixes two blocks, and the counts taken plus
    // what is left must add up to every sample added: a take is never undone.
    TEST (Concurrency, MeterReadingsNeverMixBlocksAndNothingIsLost)
    {
        levelmeter meter;
        std::atomic<bool> running { true };
        std::atomic<long> added { 0 };

        std::thread audio ([&] {
            std::minstd_rand random (5);
            while (running)
            {
                const auto before = meter.peek();
                auto after = before;
                const int length = 1 + (int) (random() % 64);
                // Readings stay well below 2^24, where float sums of halves are exact.
                if (after.count + length > 1 << 20)
                {
                    std::this_thread::yield();
                    continue;
                }
                for (int i = 0; i < length; ++i)
                {
                    after.sum += 0.5f;
                    ++after.count;
                }
                meter.add (before, after);
                added += length;
            }
        });

        long taken = 0;
        int mixed = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressseconds() / 2.0);
        while (std::chrono::steady_clock::now() < end)
        {
            const auto r = meter.take();
            if (r.sum != 0.5f * (float) r.count)
                ++mixed;
            taken += r.count;
            std::this_thread::yield();
        }
        running = false;
        audio.join();

        const auto left = meter.take();
        EXPECT_EQ (mixed, 0);
        EXPECT_EQ (left.sum, 0.5f * (float) left.count);
        EXPECT_EQ (taken + left.count, added.load());
    }

    // A host may destroy the processor on a thread of its own while the message thread is in
    // one of its timer callbacks. Here the parameter tree's timer writes a changed value into
    // the state and a listener of the state holds it there while another thread destroys the
    // processor. Nothing may go before the callback ends, and no callback may come after.
    TEST (Concurrency, DestroyedOnAnotherThreadWhileATimerCallbackRuns)
    {
        struct statelistener : juce::ValueTree::Listener
        {
            std::atomic<bool> inside { false }, destroyed { false }, destroyedinside { false };
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
            {
                if (inside.exchange (true))
                    return;
                std::this_thread::sleep_for (std::chrono::milliseconds (150));
                destroyedinside = destroyed.load();
            }
        } listener;

        auto p = std::make_unique<OkavelAudioProcessor>();
        juce::ValueTree state = p->parameters().state;
        state.addListener (&listener);
        p->parameters().getParameter ("freq")->setValueNotifyingHost (0.9f);

        std::thread host ([&] {
            while (! listener.inside)
                std::this_thread::yield();
            p.reset();
            listener.destroyed = true;
        });
        // The message loop runs here until the destruction is over, and a while after it,
        // when a timer left running would fire into freed memory.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! listener.destroyed && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        host.join();
        state.removeListener (&listener);

        EXPECT_TRUE (listener.inside);
        EXPECT_TRUE (listener.destroyed);
        EXPECT_FALSE (listener.destroyedinside) << "the processor went while the message thread was in its timer callback";
    }
}

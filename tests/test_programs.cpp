#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace
{
    // Runs the message loop until the processor's glide timer has stopped.
    void waitforglide (OkavelAudioProcessor& p, std::vector<float>* freqticks = nullptr)
    {
        float last = harness::get (p, "freq");
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (p.isTimerRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            const float now = harness::get (p, "freq");
            if (freqticks != nullptr && now != last)
                freqticks->push_back (now);
            last = now;
        }
        ASSERT_FALSE (p.isTimerRunning());
    }

    TEST (Programs, FreshInstance)
    {
        OkavelAudioProcessor p;
        EXPECT_EQ (p.getNumPrograms(), 20);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_EQ (p.getProgramName (i), "Program " + juce::String (i + 1));
            EXPECT_EQ (p.get_preset (i, ','), "3,0.58,0.02,0.17,0.18,0,1,0.18,");
        }
        p.setCurrentProgram (0);
        EXPECT_FALSE (p.isTimerRunning());
        EXPECT_EQ (p.undomanager.getCurrentTransactionName(), "");
    }

    TEST (Programs, OutOfRangeIndexesAreHarmless)
    {
        OkavelAudioProcessor p;
        for (int bad : { -1, 20, 1000, std::numeric_limits<int>::min() })
        {
            p.setCurrentProgram (bad);
            EXPECT_EQ (p.getCurrentProgram(), 0);
            EXPECT_EQ (p.getProgramName (bad), "");
            p.changeProgramName (bad, "x");
        }
        EXPECT_FALSE (p.isTimerRunning());
    }

    TEST (Programs, RenameAndLineFeeds)
    {
        OkavelAudioProcessor p;
        p.changeProgramName (3, "Kick");
        EXPECT_EQ (p.getProgramName (3), "Kick");
        p.changeProgramName (4, "Two\nlines");
        EXPECT_EQ (p.getProgramName (4), "Two lines");
    }

    TEST (Programs, GlideTrajectory)
    {
        OkavelAudioProcessor p;
        p.presets[0].setvalue (potfreq, 0.0f);
        harness::set (p, "freq", 0.0f);
        p.presets[1].setvalue (potfreq, 1.0f);
        p.presets[1].setvalue (potwet, 0.5f);

        p.setCurrentProgram (1);
        EXPECT_EQ (p.undomanager.getCurrentTransactionName(), "Changed preset to Program 2");
        EXPECT_TRUE (p.isTimerRunning());
        std::vector<float> ticks;
        waitforglide (p, &ticks);

        const float expected[] = { 0.36f, 0.5904f, 0.737856f, 0.832228f, 0.892626f, 0.931281f, 0.95602f, 0.971853f,
                                   0.981986f, 0.988471f, 0.992621f, 0.995278f, 0.996978f, 0.998066f, 0.998762f, 1.0f };
        ASSERT_EQ (ticks.size(), 16u);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR (ticks[i], expected[i], 1e-6f) << "tick " << i + 1;
        EXPECT_EQ (ticks.back(), 1.0f);
        EXPECT_FLOAT_EQ (harness::get (p, "wet"), 0.5f);
        EXPECT_EQ (p.glideprogress.load(), 0.0f);
        EXPECT_FLOAT_EQ (p.presets[0].value (potfreq), 0.0f) << "the glide never writes the old program";
    }

    TEST (Programs, ChangingBackMidGlideStartsFromWhereThePotIs)
    {
        OkavelAudioProcessor p;
        p.presets[0].setvalue (potfreq, 0.0f);
        harness::set (p, "freq", 0.0f);
        p.presets[1].setvalue (potfreq, 1.0f);
        p.setCurrentProgram (1);
        for (int tick = 0; tick < 5; ++tick)
            p.timerCallback();
        EXPECT_NEAR (harness::get (p, "freq"), 0.892626f, 1e-6f);

        p.setCurrentProgram (0);
        EXPECT_FLOAT_EQ (p.glideprogress.load(), 1.0f);
        p.timerCallback();
        EXPECT_NEAR (harness::get (p, "freq"), 0.892626f * 0.64f, 1e-6f);
        waitforglide (p);
        EXPECT_EQ (harness::get (p, "freq"), 0.0f);
        EXPECT_FLOAT_EQ (p.presets[1].value (potfreq), 1.0f);
    }

    TEST (Programs, HeldPotStaysAndItsValueLandsInTheNewProgram)
    {
        OkavelAudioProcessor p;
        p.presets[1].setvalue (potfreq, 1.0f);
        p.presets[1].setvalue (potdry, 0.0f);
        p.setCurrentProgram (1);
        p.timerCallback();
        p.knobheld[potfreq].store (true);
        const float heldat = harness::get (p, "freq");
        p.timerCallback();
        EXPECT_EQ (harness::get (p, "freq"), heldat);
        harness::set (p, "freq", 0.2f);
        EXPECT_FLOAT_EQ (p.presets[1].value (potfreq), 0.2f);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.2f);
        EXPECT_FLOAT_EQ (harness::get (p, "dry"), 0.0f);

        p.setCurrentProgram (2);
        EXPECT_FALSE (p.knobheld[potfreq].load()) << "a program change clears the hold";
        waitforglide (p);
    }

    TEST (Programs, EditsStayWithTheProgram)
    {
        OkavelAudioProcessor p;
        harness::set (p, "attack", 0.9f);
        p.setCurrentProgram (1);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "attack"), 0.17f);
        p.setCurrentProgram (0);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "attack"), 0.9f);
    }
}

/*
 * Checks how the processor's 20 programs store values and how the pots glide to a newly chosen
 * program. Stored values and live parameters are separate: selecting a program makes it the target
 * of edits at once, while the parameters approach its values over several steps. Those steps come
 * from a timer on the message loop, or from direct glidestep() calls when a test needs to stop at
 * an exact point. A change from outside the glide holds that pot until the next program change.
 */
#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/testview.h"

namespace
{
    // Runs the message loop until the processor's glide timer has stopped.
    void waitforglide (OkavelAudioProcessor& p, std::vector<float>* freqticks = nullptr)
    {
        float last = harness::get (p, "freq");
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (okaveltestview::glidetimerrunning (p) && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            const float now = harness::get (p, "freq");
            // A 5 ms pass may bring no timer tick, so a value is recorded when it differs from the
            // last one seen. The list then has one entry per move of Frequency.
            if (freqticks != nullptr && now != last)
                freqticks->push_back (now);
            last = now;
        }
        // Also reached when the 5 s limit runs out, and then it fails. ASSERT leaves just this
        // helper; the calling test carries on.
        ASSERT_FALSE (okaveltestview::glidetimerrunning (p));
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
        // Selecting the program that is already current starts no glide and names no undo
        // transaction.
        p.setCurrentProgram (0);
        EXPECT_FALSE (okaveltestview::glidetimerrunning (p));
        EXPECT_EQ (p.get_undo_manager().getCurrentTransactionName(), "");
    }

    TEST (Programs, OutOfRangeIndexesAreHarmless)
    {
        OkavelAudioProcessor p;
        // -1 and 20 are the nearest indexes outside the valid 0 to 19.
        for (int bad : { -1, 20, 1000, std::numeric_limits<int>::min() })
        {
            p.setCurrentProgram (bad);
            EXPECT_EQ (p.getCurrentProgram(), 0);
            EXPECT_EQ (p.getProgramName (bad), "");
            p.changeProgramName (bad, "x");
        }
        EXPECT_FALSE (okaveltestview::glidetimerrunning (p));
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
        // The stored value and the live parameter are both put at 0, so the glide covers the full
        // range from 0 to 1.
        p.programs().setvalue (0, potfreq, 0.0f);
        harness::set (p, "freq", 0.0f);
        p.programs().setvalue (1, potfreq, 1.0f);
        p.programs().setvalue (1, potwet, 0.5f);

        p.setCurrentProgram (1);
        EXPECT_EQ (p.get_undo_manager().getCurrentTransactionName(), "Changed preset to Program 2");
        EXPECT_TRUE (okaveltestview::glidetimerrunning (p));
        std::vector<float> ticks;
        waitforglide (p, &ticks);

        // Each step covers 36 % of the remaining distance, so after n steps 0.64^n is left: 1 -
        // 0.64 = 0.36, then 1 - 0.4096 = 0.5904. After 15 steps 0.00124 is left, and the 16th
        // lands on the target instead of at 0.99921.
        const float expected[] = { 0.36f,     0.5904f,   0.737856f, 0.832228f, 0.892626f, 0.931281f, 0.95602f,  0.971853f,
                                   0.981986f, 0.988471f, 0.992621f, 0.995278f, 0.996978f, 0.998066f, 0.998762f, 1.0f };
        ASSERT_EQ (ticks.size(), 16u);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR (ticks[i], expected[i], 1e-6f) << "tick " << i + 1;
        // Exact, unlike the loop above: the pot must end on the program's value, not close to it.
        EXPECT_EQ (ticks.back(), 1.0f);
        EXPECT_FLOAT_EQ (harness::get (p, "wet"), 0.5f);
        EXPECT_EQ (okaveltestview::glideprogress (p), 0.0f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.0f) << "the glide never writes the old program";
    }

    TEST (Programs, ChangingBackMidGlideStartsFromWhereThePotIs)
    {
        OkavelAudioProcessor p;
        p.programs().setvalue (0, potfreq, 0.0f);
        harness::set (p, "freq", 0.0f);
        p.programs().setvalue (1, potfreq, 1.0f);
        p.setCurrentProgram (1);
        // No message loop runs here, so the timer cannot add steps of its own. Five steps leave
        // 0.64^5 = 0.107374 of the way.
        for (int tick = 0; tick < 5; ++tick)
            p.programs().glidestep();
        EXPECT_NEAR (harness::get (p, "freq"), 0.892626f, 1e-6f);

        p.setCurrentProgram (0);
        // Progress counts down from 1 to 0 and starts afresh here. The next step goes from
        // 0.892626 towards 0 and gives 0.571281; starting from program 1's stored 1.0 would give
        // 0.64.
        EXPECT_FLOAT_EQ (okaveltestview::glideprogress (p), 1.0f);
        p.programs().glidestep();
        EXPECT_NEAR (harness::get (p, "freq"), 0.892626f * 0.64f, 1e-6f);
        waitforglide (p);
        EXPECT_EQ (harness::get (p, "freq"), 0.0f);
        EXPECT_FLOAT_EQ (p.programs().value (1, potfreq), 1.0f);
    }

    // Program 2 (index 1) with Frequency at the top and Dry at zero, selected, and the glide's
    // first step taken.
    void startglidetoprogram1 (OkavelAudioProcessor& p)
    {
        // Program 0 keeps its default Frequency of 0.58, so the first step brings the pot to 1 -
        // 0.42 * 0.64 = 0.7312.
        p.programs().setvalue (1, potfreq, 1.0f);
        p.programs().setvalue (1, potdry, 0.0f);
        p.setCurrentProgram (1);
        p.programs().glidestep();
    }

    TEST (Programs, HeldPotStaysAndItsValueLandsInTheNewProgram)
    {
        OkavelAudioProcessor p;
        startglidetoprogram1 (p);
        p.programs().hold (potfreq);
        const float heldat = harness::get (p, "freq");
        p.programs().glidestep();
        EXPECT_EQ (harness::get (p, "freq"), heldat);
        // Program 1 is already current while the glide runs, so the edit replaces its stored 1.0.
        harness::set (p, "freq", 0.2f);
        EXPECT_FLOAT_EQ (p.programs().value (1, potfreq), 0.2f);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.2f);
        EXPECT_FLOAT_EQ (harness::get (p, "dry"), 0.0f);

        p.setCurrentProgram (2);
        EXPECT_FALSE (p.programs().held (potfreq)) << "a program change clears the hold";
        waitforglide (p);
    }

    // A host hands the glide's steps back (a VST3 host with the next block, by when the glide
    // may have moved on): those stay out of the program. Automation or any other change during
    // the glide wins over it for that pot, as the user's grab does.
    TEST (Programs, TheGlideNeverOverridesAChangeFromOutsideIt)
    {
        OkavelAudioProcessor p;
        startglidetoprogram1 (p);
        const float firststep = harness::get (p, "freq");
        p.programs().glidestep();
        const float secondstep = harness::get (p, "freq");
        // The echo below must differ from where the pot now stands, or setting it would be no
        // change and prove nothing.
        ASSERT_NE (firststep, secondstep);

        harness::set (p, "freq", firststep); // a late echo of the glide's own step
        EXPECT_FALSE (p.programs().held (potfreq));
        EXPECT_FLOAT_EQ (p.programs().value (1, potfreq), 1.0f);

        // 0.3 is not a value the glide has produced, so it counts as an outside change: the pot is
        // held and the value stored.
        harness::set (p, "freq", 0.3f); // the host's automation
        EXPECT_TRUE (p.programs().held (potfreq));
        EXPECT_FALSE (p.programs().held (potdry));
        EXPECT_FLOAT_EQ (p.programs().value (1, potfreq), 0.3f);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.3f) << "the glide went on over the host's value";
        EXPECT_FLOAT_EQ (harness::get (p, "dry"), 0.0f) << "the other pots glide on";

        p.setCurrentProgram (0);
        EXPECT_FALSE (p.programs().held (potfreq));
        waitforglide (p);
        // Program 0 still has its default, so neither the glide nor the automation wrote to it.
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.58f);
    }

    TEST (Programs, EditsStayWithTheProgram)
    {
        OkavelAudioProcessor p;
        // Lands in program 0, the current one; program 1 keeps the default 0.17.
        harness::set (p, "attack", 0.9f);
        p.setCurrentProgram (1);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "attack"), 0.17f);
        p.setCurrentProgram (0);
        waitforglide (p);
        EXPECT_FLOAT_EQ (harness::get (p, "attack"), 0.9f);
    }
}

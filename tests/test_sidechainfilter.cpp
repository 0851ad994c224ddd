/*
 * Runs one test signal through the in-house low-pass and JUCE's state variable filter at six rate
 * and cutoff pairs, requiring identical output.
 */
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "tests/support/harness.h"

namespace
{
    // Our inlined side-chain filter must be JUCE's, sample for sample.
    TEST (SidechainFilter, MatchesJucesStateVariableFilterExactly)
    {
        // The highest cutoff, 19000 Hz, stays below half the lowest rate, 22050 Hz, as JUCE's
        // filter requires.
        for (double rate : { 44100.0, 96000.0 })
            for (float cutoff : { 100.0f, 1414.2f, 19000.0f })
            {
                juce::dsp::StateVariableTPTFilter<float> theirs;
                theirs.prepare ({ rate, 64, 1 });
                theirs.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                theirs.setCutoffFrequency (cutoff);
                theirs.setResonance (1.0f / std::sqrt (2.0f));
                theirs.reset();
                sidechainfilter ours;
                ours.prepare (rate, cutoff, 1.0f / std::sqrt (2.0f));
                ours.reset();
                auto input = harness::kicks (1, 5000, (float) rate);
                // Both filters carry state between samples, so they advance in lockstep; ASSERT_EQ
                // allows no rounding tolerance and ends the test at the first mismatch.
                for (float x : input[0])
                    ASSERT_EQ (ours.process (x), theirs.processSample (0, x));
            }
    }
}

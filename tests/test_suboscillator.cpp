#include <cmath>

#include <gtest/gtest.h>

#include "plugin/suboscillator.h"

namespace
{
    // The phase stays in [0, 1): a step that reaches 1 or more wraps by exactly 1, and one that
    // lands on 1 exactly is phase 0, never 1.
    TEST (SubOscillator, PhaseWrapsIntoZeroToOne)
    {
        const struct
        {
            double start, increment, after;
        } cases[] = {
            { 0.0, 0.25, 0.25 },
            { 0.75, 0.25, 0.0 },
            { 0.5, 0.5, 0.0 },
            { 0.999, 0.002, 0.999 + 0.002 - 1.0 },
            { std::nextafter (1.0, 0.0), std::nextafter (1.0, 0.0), std::nextafter (1.0, 0.0) + std::nextafter (1.0, 0.0) - 1.0 },
            { 0.3, 0.0, 0.3 },
        };
        for (const auto& c : cases)
        {
            suboscillator o;
            o.setphase (c.start);
            o.advance (c.increment);
            EXPECT_EQ (o.phase(), c.after) << c.start << " + " << c.increment;
            EXPECT_GE (o.phase(), 0.0);
            EXPECT_LT (o.phase(), 1.0);
        }

        // Over a long run the wrapped phase stays where the unwrapped count of cycles says.
        suboscillator o;
        const double increment = 45.0 / 44100.0;
        const int samples = 44100 * 60;
        for (int i = 0; i < samples; ++i)
        {
            o.advance (increment);
            ASSERT_LT (o.phase(), 1.0) << i;
        }
        EXPECT_NEAR (o.phase(), std::fmod (increment * samples, 1.0), 1e-9);
    }

    // The phase moves before the sine is taken: a fresh oscillator's first sample is one step in.
    TEST (SubOscillator, FirstSampleIsOneStepIn)
    {
        suboscillator o;
        const double increment = 60.0 / 48000.0;
        EXPECT_EQ (o.nextexact (increment), std::sin (suboscillator::twopi * increment));
        o.reset();
        EXPECT_EQ (o.phase(), 0.0);
        o.setphase (0.25);
        EXPECT_EQ (o.nextexact (0.0), std::sin (suboscillator::twopi * 0.25));
    }

    // A run at one frequency follows the sine by rotation; over a block far longer than any
    // host's, across the wrap and at every rate, it stays on the sine evaluated afresh.
    TEST (SubOscillator, RotationStaysOnTheExactSine)
    {
        for (const double rate : { 22050.0, 44100.0, 96000.0, 768000.0 })
            for (const double frequency : { 20.0, 58.0, 200.0 })
                for (const double start : { 0.0, 0.3, 0.9999 })
                {
                    const double increment = frequency / rate;
                    suboscillator exact;
                    exact.setphase (start);
                    suboscillator::rotation rotation (start, increment);
                    double worst = 0.0;
                    for (int i = 0; i < 16384; ++i)
                        worst = std::fmax (worst, std::abs (rotation.next() - exact.nextexact (increment)));
                    EXPECT_LT (worst, 1e-11) << frequency << " Hz at " << rate << " from " << start;
                }
    }
}

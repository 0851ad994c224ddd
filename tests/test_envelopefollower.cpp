/*
 * Drives one follower through a long rise towards 1, a decay that must end at exactly 0, and a
 * single negative sample after a reset.
 */
#include <gtest/gtest.h>

#include "tests/support/testview.h"

namespace
{
    TEST (EnvelopeFollower, Bounds)
    {
        envelopefollower f;
        f.prepare (50, 150, 0, 44100);
        for (int i = 0; i < 100000; ++i)
        {
            f.process (1.0);
            ASSERT_LE (f.envelope(), 1.0);
        }
        EXPECT_NEAR (f.envelope(), 1.0, 1e-9);
        int steps = 0;
        // The step limit ends the loop if the envelope never reaches 0; the exact comparison below
        // then fails.
        while (f.envelope() > 0 && steps < 1000000)
        {
            f.process (0.0);
            ++steps;
        }
        EXPECT_EQ (f.envelope(), 0.0);

        // A negative sample above the threshold: positive target, but the release coefficient.
        f.process (1.0);
        f.reset();
        EXPECT_EQ (f.envelope(), 0.0);
        f.process (-0.5);
        EXPECT_DOUBLE_EQ (f.envelope(), (0.0 - 0.5) * okaveltestview::follower (f).releasecoefficient + 0.5);
    }
}

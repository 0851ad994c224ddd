#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/testview.h"

namespace
{
    linearsmoother preparedat (float start, int ramplength)
    {
        linearsmoother s;
        s.reset (start);
        s.prepare ((double) ramplength, 1.0f);
        return s;
    }

    // The ramp length is converted to int only once it is known to fit: a length an int cannot
    // hold is the longest an int can, one that is not a positive number is no ramp.
    TEST (LinearSmoother, RampLengthsThatCannotBeIntsAreLimited)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const struct
        {
            double seconds;
            float rate;
            int length;
        } cases[] = {
            { 0.01, 48000.0f, 480 },
            { 0.01, nan, 0 },
            { 0.01, inf, std::numeric_limits<int>::max() },
            { 0.01, -inf, 0 },
            { 0.01, 1e12f, std::numeric_limits<int>::max() },
            { 0.0, 48000.0f, 0 },
            { -1.0, 48000.0f, 0 },
        };
        for (const auto& c : cases)
        {
            linearsmoother s;
            s.prepare (c.seconds, c.rate);
            EXPECT_EQ (okaveltestview::smoother (s).ramplength, c.length) << c.seconds << " s at " << c.rate;
        }
    }

    // However the steps round, a ramp takes exactly its length and its last value is the
    // target itself, never a value a rounding step short of it or past it.
    TEST (LinearSmoother, RampLandsExactlyOnTheTarget)
    {
        const struct
        {
            float start, target;
            int length;
        } cases[] = {
            { 0.0f, 0.1f, 441 },    { 0.58f, 0.333f, 48 }, { 1.0f, 0.0f, 480 },       { -0.25f, 0.7f, 4410 },
            { 0.18f, 0.18001f, 3 }, { 0.0f, 1e-30f, 7 },   { 1e6f, 1e6f + 1.0f, 96 }, { 0.3f, -0.3f, 1 },
        };
        for (const auto& c : cases)
        {
            auto s = preparedat (c.start, c.length);
            s.settarget (c.target);
            const float low = std::fmin (c.start, c.target), high = std::fmax (c.start, c.target);
            float value = c.start;
            for (int i = 1; i < c.length; ++i)
            {
                value = s.process();
                ASSERT_TRUE (s.isramping()) << c.start << " to " << c.target << ": stopped after " << i << " of " << c.length;
                ASSERT_GE (value, low) << c.start << " to " << c.target << " at " << i;
                ASSERT_LE (value, high) << c.start << " to " << c.target << " at " << i;
            }
            EXPECT_EQ (s.process(), c.target) << c.start << " to " << c.target << " over " << c.length;
            EXPECT_FALSE (s.isramping());
            EXPECT_EQ (s.process(), c.target) << "stays there";
            EXPECT_EQ (okaveltestview::smoother (s).current, c.target);
        }
    }

    // A target equal to the present one within single precision leaves a running ramp alone,
    // so a host repeating a value does not stretch it; one just past the tolerance restarts it.
    TEST (LinearSmoother, SameTargetWithinToleranceLeavesTheRampAlone)
    {
        const float tiny = std::numeric_limits<float>::min(), epsilon = std::numeric_limits<float>::epsilon();
        const struct
        {
            float goal, repeated;
            bool restarts;
        } cases[] = {
            { 1.0f, 1.0f, false },
            { 1.0f, 1.0f + epsilon, false },
            { 1.0f, 1.0f + 2.0f * epsilon, true },
            { 1.0f, 1.0f - epsilon / 2.0f, false },
            { -1.0f, -1.0f - epsilon, false },
            { 1000.0f, std::nextafter (1000.0f, 2000.0f), false },
            { 0.0f, tiny, false },
            { 0.0f, tiny / 2.0f, false },
            { 0.0f, 2.0f * tiny, true },
            { 0.0f, -tiny, false },
        };
        constexpr int length = 100, before = 30;
        for (const auto& c : cases)
        {
            auto s = preparedat (c.goal - 1.0f, length);
            s.settarget (c.goal);
            for (int i = 0; i < before; ++i)
                s.process();
            s.settarget (c.repeated);
            const auto state = okaveltestview::smoother (s);
            EXPECT_EQ (state.stepsleft, c.restarts ? length : length - before) << c.goal << " then " << c.repeated;
            EXPECT_EQ (state.target, c.restarts ? c.repeated : c.goal) << c.goal << " then " << c.repeated;
        }
    }

    // Without a ramp (before the first preparation, or a ramp time of nothing) a new target
    // is the value at once; a preparation ends a running ramp on its target.
    TEST (LinearSmoother, NoRampMeansAtOnce)
    {
        linearsmoother unprepared;
        unprepared.settarget (0.7f);
        EXPECT_FALSE (unprepared.isramping());
        EXPECT_EQ (unprepared.process(), 0.7f);

        auto s = preparedat (0.0f, 0);
        s.settarget (0.4f);
        EXPECT_EQ (s.process(), 0.4f);

        auto running = preparedat (0.0f, 100);
        running.settarget (1.0f);
        running.process();
        running.prepare (100.0, 1.0f);
        EXPECT_FALSE (running.isramping());
        EXPECT_EQ (running.process(), 1.0f);
    }
}

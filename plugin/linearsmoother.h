#pragma once

#include <cmath>
#include <limits>

// A linear ramp towards a target, one step per sample. Hand-written rather than
// juce::LinearSmoothedValue because the "same target" test must use a relative
// single-precision tolerance and the last step must land exactly on the target.
class linearsmoother
{
public:
    // The ramp's length at a sample rate; the value lands on the target.
    void prepare (double rampseconds, float samplerate)
    {
        // Limited before the conversion, which is undefined for a value an int cannot hold
        // (NaN included): a length that is not a positive number is no ramp at all.
        const double samples = std::floor (rampseconds * (double) samplerate);
        ramplength = samples > 0.0 ? (int) std::fmin (samples, (double) std::numeric_limits<int>::max()) : 0;
        current = goal;
        stepsleft = 0;
    }

    // Lands at a value at once.
    void reset (float value)
    {
        current = goal = value;
        stepsleft = 0;
    }

    static bool nearlyequal (float a, float b)
    {
        const float difference = std::abs (a - b);
        if (difference <= std::numeric_limits<float>::min())
            return true;
        return difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (a), std::abs (b));
    }

    void settarget (float t)
    {
        if (nearlyequal (t, goal))
            return;

        if (ramplength <= 0)
        {
            reset (t);
            return;
        }

        goal = t;
        stepsleft = ramplength;
        step = (t - current) / (float) ramplength;
    }

    float process()
    {
        if (stepsleft <= 0)
            return goal;

        --stepsleft;
        current = stepsleft > 0 ? current + step : goal;
        return current;
    }

    float target() const { return goal; }
    bool isramping() const { return stepsleft > 0; }

private:
    friend struct okaveltestview;

    float current = 0.0f;
    float goal = 0.0f;
    int stepsleft = 0;
    float step = 0.0f;
    int ramplength = 0;
};

#pragma once

#include <cmath>
#include <limits>

// A linear ramp towards a target, one step per sample. Hand-written rather than
// juce::LinearSmoothedValue because the "same target" test must use a relative
// single-precision tolerance and the last step must land exactly on the target.
struct linearsmoother
{
    float current = 0.0f;
    float target = 0.0f;
    int stepsleft = 0;
    float step = 0.0f;
    int ramplength = 0;

    void reset (double rampseconds, float samplerate)
    {
        ramplength = (int) std::floor (rampseconds * (double) samplerate);
        current = target;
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
        if (nearlyequal (t, target))
            return;

        if (ramplength <= 0)
        {
            setcurrentandtarget (t);
            return;
        }

        target = t;
        stepsleft = ramplength;
        step = (t - current) / (float) ramplength;
    }

    float next()
    {
        if (stepsleft <= 0)
            return target;

        --stepsleft;
        current = stepsleft > 0 ? current + step : target;
        return current;
    }

    void setcurrentandtarget (float value)
    {
        current = target = value;
        stepsleft = 0;
    }

    bool isramping() const { return stepsleft > 0; }
};

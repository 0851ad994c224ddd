/*
 * Turns input into output one sample at a time: smoothed pots scale the dry signal and a sine,
 * whose level follows an envelope of the input's channel mean. prepare comes before process, since
 * it derives ramp lengths and the follower and filter coefficients from the rate; set and
 * setmonitor then act between process calls. The envelope left by one sample shapes the sine of
 * the next.
 */
#pragma once

// A plain, per-sample evaluation of the sound engine, written from its description
// rather than from the plug-in's code: every power, remainder and sine is evaluated each
// sample, the filter is a textbook topology-preserving state-variable low-pass, and the
// smoothers are simple counters. Tests compare the plug-in's output against it. Only the
// facts of the parameter table (defaults, smoothing times, pot indexes) come from the
// plug-in.

#include <array>
#include <cmath>
#include <vector>

#include "plugin/parameters.h"

struct referenceengine
{
    struct ramp
    {
        float value = 0, goal = 0, increment = 0;
        int remaining = 0, length = 0;

        void prepare (float seconds, float samplespersecond)
        {
            length = (int) std::floor ((double) seconds * (double) samplespersecond);
            value = goal;
            remaining = 0;
        }
        void jump (float v)
        {
            value = goal = v;
            remaining = 0;
        }
        void aim (float v)
        {
            // Compared with the goal, not the current value, so repeating a goal leaves a running
            // ramp alone. A new goal starts a full-length ramp from wherever the value stands.
            const float d = std::fabs (v - goal);
            if (d <= 1.17549435e-38f || d <= 1.1920929e-7f * std::fmax (std::fabs (v), std::fabs (goal)))
                return;
            if (length <= 0)
            {
                jump (v);
                return;
            }
            goal = v;
            remaining = length;
            increment = (v - value) / (float) length;
        }
        float tick()
        {
            if (remaining <= 0)
                return goal;
            // The last step takes the goal itself, which drops the rounding of the added
            // increments: 0 to 1 over 4 steps gives 0.25, 0.5, 0.75, 1.
            if (--remaining > 0)
                value += increment;
            else
                value = goal;
            return value;
        }
    };

    // Normalised, in pot order.
    std::array<float, potcount> pots = defaultpotvalues();
    bool monitor = controlfacts (monitorcontrol).defaultvalue > 0.5f;
    float rate = 44100;

    // Pots without a smoothing time keep a ramp of length 0 that nothing aims.
    std::array<ramp, potcount> ramps;
    ramp mon;
    double phase = 0, env = 0;
    // The level meter: amplitudes summed over the first two seconds, until someone takes them.
    float metersum = 0;
    int metercount = 0;
    double attackcoef = 0, releasecoef = 0, threshold = 0, factor = 1;
    float g = 0, h = 0, r2 = 0, s1 = 0, s2 = 0;

    // 20 Hz at 0, about 44.7 Hz at 0.5 and 100 Hz at 1: equal pot steps give equal frequency
    // ratios.
    double curvefreq (float v) const { return std::pow (10.0, 1.3010299956639813 + 0.6989700043360187 * v); }

    void computefollower()
    {
        const int r = (int) rate;
        // In milliseconds: attack runs from 50 at pot 0 to 500 at 1, release from 150 to 1500,
        // before factor lengthens both.
        const double a = std::pow (15.2896119631 * pots[(size_t) potattack] + 7.0710678119, 2.0);
        const double rl = std::pow (26.4823847482 * pots[(size_t) potrelease] + 12.2474487139, 2.0);
        threshold = (double) pots[(size_t) potthreshold] * pots[(size_t) potthreshold] * (double) 0.7079f;
        // Scales what exceeds the threshold back up towards full range. Pot 0 gives factor 1; pot
        // 1 gives threshold 0.7079 and factor about 3.41, so a level of 1 still reaches about
        // 0.997.
        factor = 1.0 / std::fmin (1.001 - threshold, 1.0);
        // 0.01 to the power 1/N leaves 1 % of the distance to the target after N samples.
        attackcoef = std::pow (0.01, 1.0 / (a * factor * r * 0.001));
        releasecoef = std::pow (0.01, 1.0 / (rl * factor * r * 0.001));
    }

    void computefilter()
    {
        double cutoff = (float) std::pow (10.0, 2.0 + 2.3010299956639813 * pots[(size_t) potlowpass]);
        // Keeps the tangent's argument below pi/2. Pot 1 asks for 20000 Hz, which a rate of 32000
        // limits to 15680.
        cutoff = std::fmin (cutoff, 0.49f * rate);
        g = (float) std::tan (3.14159265358979323846 * (float) cutoff / (double) rate);
        r2 = (float) (1.0 / (double) (1.0f / std::sqrt (2.0f)));
        h = (float) (1.0 / (1.0 + r2 * g + g * g));
    }

    void prepare (float samplerate)
    {
        rate = samplerate;
        for (const potindex k : allpots)
        {
            ramps[(size_t) k].prepare (potfacts (k).smoothtime, rate);
            // Jumping starts playback on the pot values without a glide. Phase, envelope and meter
            // carry over; only the filter state is cleared below.
            ramps[(size_t) k].jump (pots[(size_t) k]);
        }
        mon.prepare (controlfacts (monitorcontrol).smoothtime, rate);
        mon.jump (monitor ? 1.0f : 0.0f);
        computefollower();
        computefilter();
        s1 = s2 = 0;
    }

    void set (potindex pot, float v)
    {
        pots[(size_t) pot] = v;
        // Smoothed pots glide per sample; the others recompute their coefficients at once.
        if (potfacts (pot).smoothtime > 0.0f)
            ramps[(size_t) pot].aim (v);
        else if (pot == potlowpass)
            computefilter();
        else
            computefollower();
    }

    void setmonitor (bool on)
    {
        monitor = on;
        mon.aim (on ? 1.0f : 0.0f);
    }

    float lowpass (float x)
    {
        const float hp = h * (x - s1 * (g + r2) - s2);
        const float bp = hp * g + s1;
        // Each state is overwritten only after the output that needs its old value has been
        // computed.
        s1 = hp * g + bp;
        const float lp = bp * g + s2;
        s2 = bp * g + lp;
        return lp;
    }

    void process (std::vector<std::vector<float>>& channels)
    {
        const size_t n = channels.size();
        const size_t length = n == 0 ? 0 : channels[0].size();
        for (size_t i = 0; i < length; ++i)
        {
            const float f = ramps[(size_t) potfreq].tick(), d = ramps[(size_t) potdry].tick(), w = ramps[(size_t) potwet].tick(), m = mon.tick();
            const double amp = std::fmin ((double) w * env * 20.0, 1.0);
            if ((float) metercount < 2.0f * rate)
            {
                metersum = (float) ((double) metersum + amp);
                ++metercount;
            }
            // The phase advances even while the monitor silences the sine, so the sine returns
            // where it would have been.
            phase = std::fmod (phase + curvefreq (f) / (double) rate, 1.0);
            const double osc = m < 1.0f ? amp * std::sin (2.0 * 3.14159265358979323846 * phase) : 0.0;

            double total = 0;
            for (size_t c = 0; c < n; ++c)
            {
                // Read before the output overwrites it, because the detector needs the unprocessed
                // input.
                const float x = channels[c][i];
                total += x;
                channels[c][i] = m < 1.0f ? (float) ((double) (1.0f - m) * ((double) d * x + osc)) : 0.0f;
            }
            const double mean = total / (double) n;
            // Runs even when its result goes unused below, so the filter state keeps following the
            // input.
            const float lp = lowpass ((float) mean);
            const double det = pots[4] < 1.0f ? (double) lp : mean;
            if (m > 0.0f)
                for (size_t c = 0; c < n; ++c)
                    channels[c][i] = (float) (channels[c][i] + (double) m * det);

            const double target = std::fmax (std::fabs (det) - threshold, 0.0) * factor;
            // The signed detector is compared here, so negative half-waves use the release
            // coefficient, although the target comes from the magnitude.
            env = (env - target) * (det > env ? attackcoef : releasecoef) + target;
            if (env <= 0.00001)
                env = 0;
            if (env > 1)
                env = 1;
        }
    }
};

#pragma once

// The floor: the per-sample steps of the sound engine with nothing around them (no
// plug-in, no smoothers, no meter hand-off, no hostile-input guards), in locals the
// compiler can keep in registers, at default settings, 48 kHz stereo. The engine's cost
// over this is what the plug-in adds.
#include <cmath>

// Default settings: 51 Hz sub (0.58), 100 Hz side-chain low-pass, default times and threshold.
struct floorloop
{
    static constexpr double rate = 48000.0, twopi = 6.283185307179586;
    const double increment = std::pow (10.0, 1.3010299956639813 + 0.6989700043360187 * 0.58) / rate;
    const double stepsin = std::sin (twopi * increment), stepcos = std::cos (twopi * increment);
    const float g = (float) std::tan (3.141592653589793 * 100.0 / rate), r2 = 1.4142135f, h = 1.0f / (1.0f + r2 * g + g * g);
    const double attack = 0.998884, release = 0.999639, threshold = 0.00028316, dry = 1.0, wet = 0.18;
    double phase = 0, sine = 0, cosine = 1, envelope = 0, sum = 0;
    float s1 = 0, s2 = 0;

    void process (float* left, float* right, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            const double a = wet * envelope * 20.0, amplitude = a < 1.0 ? a : 1.0;
            sum += amplitude;
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
            const double rotated = sine * stepcos + cosine * stepsin;
            cosine = cosine * stepcos - sine * stepsin;
            sine = rotated;
            const double osc = amplitude * sine;
            const float x0 = left[i], x1 = right[i];
            left[i] = (float) (dry * x0 + osc);
            right[i] = (float) (dry * x1 + osc);
            const double mean = ((double) x0 + (double) x1) * 0.5;

            const float yhp = h * ((float) mean - s1 * (g + r2) - s2);
            const float ybp = yhp * g + s1;
            s1 = yhp * g + ybp;
            const float ylp = ybp * g + s2;
            s2 = ybp * g + ylp;

            const double detection = ylp, above = std::abs (detection) - threshold;
            const double target = above > 0.0 ? above : 0.0;
            const double fromtarget = envelope - target;
            const double attacked = fromtarget * attack + target, released = fromtarget * release + target;
            const double next = detection > envelope ? attacked : released;
            const double limited = next < 1.0 ? next : 1.0;
            envelope = next <= 0.00001 ? 0.0 : limited;
        }
    }
};

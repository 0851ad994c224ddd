#pragma once

#include <cmath>

#include <juce_core/juce_core.h>

// The sub's phase, in cycles (0 <= phase < 1), and its sine. While the frequency ramps the
// sine is evaluated afresh each sample; over a run at one frequency it follows the phase by
// rotation instead: anchored on the exact sine and cosine of the phase at the start of the
// run, one complex multiply per sample, which stays within about 1e-12 of evaluating the
// sine afresh over any block.
class suboscillator
{
public:
    static constexpr double twopi = 2.0 * juce::MathConstants<double>::pi;

    void reset() { cycles = 0.0; }
    // In cycles, 0 <= phase < 1.
    void setphase (double start) { cycles = start; }
    double phase() const { return cycles; }

    // Phase < 1 and increment < 1, so subtracting 1 is the exact floating remainder.
    [[gnu::always_inline]] void advance (double increment)
    {
        cycles += increment;
        if (cycles >= 1.0)
            cycles -= 1.0;
    }

    [[gnu::always_inline]] double nextexact (double increment)
    {
        advance (increment);
        return std::sin (twopi * cycles);
    }

    // A run at one frequency: the rotation and its anchor.
    struct rotation
    {
        double stepsin, stepcos, sine, cosine;

        rotation (double phase, double runincrement)
            : stepsin (std::sin (twopi * runincrement)), stepcos (std::cos (twopi * runincrement)), sine (std::sin (twopi * phase)),
              cosine (std::cos (twopi * phase))
        {}

        [[gnu::always_inline]] double next()
        {
            const double rotatedsine = sine * stepcos + cosine * stepsin;
            cosine = cosine * stepcos - sine * stepsin;
            sine = rotatedsine;
            return sine;
        }
    };

private:
    double cycles = 0.0;
};

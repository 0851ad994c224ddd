#pragma once

#include <cmath>

// The side-chain low-pass: a one-channel topology-preserving state-variable filter with
// the same coefficient formulas and the same per-sample arithmetic, operation for
// operation, as juce::dsp::StateVariableTPTFilter<float>, so its output is identical.
// It is our own so that the render loop can inline it.
class sidechainfilter
{
public:
    void prepare (double newsamplerate, float newcutoff, float newresonance)
    {
        samplerate = newsamplerate;
        cutoff = newcutoff;
        resonance = newresonance;
        update();
    }

    void setcutoff (float newcutoff)
    {
        cutoff = newcutoff;
        update();
    }

    void reset() { s1 = s2 = 0.0f; }

    // Inlined into the render loops for the same reason as envelopefollower::process.
    [[gnu::always_inline]] float process (float input)
    {
        const float yhp = h * (input - s1 * (g + r2) - s2);
        const float ybp = yhp * g + s1;
        s1 = yhp * g + ybp;
        const float ylp = ybp * g + s2;
        s2 = ybp * g + ylp;
        return ylp;
    }

    float getcutoff() const { return cutoff; }

private:
    void update()
    {
        g = static_cast<float> (std::tan (3.141592653589793238 * cutoff / samplerate));
        r2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
    }

    double samplerate = 44100.0;
    float cutoff = 1000.0f, resonance = 0.70710677f;
    float g = 0.0f, h = 0.0f, r2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

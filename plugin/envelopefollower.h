#pragma once

#include <cmath>

// Peak follower on the signed detection signal. Coefficients are computed only when a
// time, the threshold or the sample rate changes; process() is one multiply-add.
class envelopefollower
{
public:
    // The times and threshold at a sample rate. The envelope carries on from where it was.
    void prepare (double attackms, double releasems, double thresholdgain, int samplerate)
    {
        setattack (attackms, samplerate);
        setrelease (releasems, samplerate);
        setthreshold (thresholdgain, samplerate);
    }

    void reset() { level = 0.0; }

    void setthreshold (double gain, int samplerate)
    {
        threshold = gain;
        thresholdfactor = 1.0 / std::fmin (1.001 - gain, 1.0);
        attackcoefficient = coefficient (attack, samplerate);
        releasecoefficient = coefficient (release, samplerate);
    }

    void setattack (double ms, int samplerate)
    {
        attack = ms;
        attackcoefficient = coefficient (attack, samplerate);
    }

    void setrelease (double ms, int samplerate)
    {
        release = ms;
        releasecoefficient = coefficient (release, samplerate);
    }

    // Called once a sample from every render loop; a call per sample would cost more than
    // the work, and in a large link-time-optimised plug-in the compiler will not always
    // inline it unasked.
    [[gnu::always_inline]] void process (double x)
    {
        // Plain comparisons rather than fmax/fmin: same results here, and no library call per sample.
        const double above = std::abs (x) - threshold;
        const double target = (above > 0.0 ? above : 0.0) * thresholdfactor;
        // The signed sample decides: on the negative half-wave the follower always releases.
        // Both outcomes come from the same difference and one is picked: the comparison with
        // the envelope no longer has to finish before the arithmetic starts.
        const double fromtarget = level - target;
        const double attacked = fromtarget * attackcoefficient + target;
        const double released = fromtarget * releasecoefficient + target;
        const double next = x > level ? attacked : released;
        const double limited = next < 1.0 ? next : 1.0;
        level = next <= 0.00001 ? 0.0 : limited;
    }

    double envelope() const { return level; }

private:
    friend struct okaveltestview;

    // After t * thresholdfactor milliseconds the distance to the target is down to 1/100.
    double coefficient (double ms, int samplerate) const { return std::pow (0.01, 1.0 / (ms * thresholdfactor * (double) samplerate * 0.001)); }

    double level = 0.0;
    double attackcoefficient = 0.9896117715;
    double attack = 50.0;
    double releasecoefficient = 0.9997911706;
    double release = 100.0;
    double thresholdfactor = 1.0;
    double threshold = 0.0;
};

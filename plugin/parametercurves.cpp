/*
 * Converts normalised values to hertz, milliseconds and gain, and back. Frequencies are
 * exponential, times are squares of a straight line, and the threshold is a scaled square. The
 * double-precision forms have no inverse of their own except the threshold; the text forms come in
 * pairs, and the port functions forward to those. No inverse limits its result to 0..1, so that is
 * left to the caller.
 */
#include "parametercurves.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The envelope times are squares of a straight line in the normalised value.
    double squared (double s) { return s * s; }
    // The line is evaluated in single precision and widened only for the square; doing it all in
    // double would shift the numbers the texts show.
    double squaredfloat (float v, float slope, float offset)
    {
        const float s = v * slope + offset;
        return (double) s * (double) s;
    }
    double fromsquared (double ms, float slope, float offset) { return (std::sqrt (ms) - (double) offset) / (double) slope; }

    // Attack runs from 7.071068 squared, 50 ms, to 22.36068 squared, 500 ms; release likewise from
    // 150 to 1500 ms.
    constexpr float attackslope = 15.289612f, attackoffset = 7.071068f;
    constexpr float releaseslope = 26.482386f, releaseoffset = 12.247449f;
}

namespace curves
{
    // 0 gives 20 Hz and 1 gives 10 to the power 2, 100 Hz.
    double frequencyhz (float v) { return std::pow (10.0, 1.3010299956639813 + 0.6989700043360187 * (double) v); }
    float frequencytexthz (float v) { return std::pow (10.0f, v * 0.69896996f + 1.30103f); }
    double frequencyfromtexthz (double hz) { return (std::log10 (hz) - 1.30103) / 0.69896996; }

    double thresholdgain (float v) { return (double) v * (double) v * (double) 0.7079f; }
    double thresholdfromgain (double gain) { return std::sqrt (gain / (double) 0.7079f); }

    double attackms (float v) { return squared (15.2896119631 * (double) v + 7.0710678119); }
    double attacktextms (float v) { return squaredfloat (v, attackslope, attackoffset); }
    double attackfromtextms (double ms) { return fromsquared (ms, attackslope, attackoffset); }

    double releasems (float v) { return squared (26.4823847482 * (double) v + 12.2474487139); }
    double releasetextms (float v) { return squaredfloat (v, releaseslope, releaseoffset); }
    double releasefromtextms (double ms) { return fromsquared (ms, releaseslope, releaseoffset); }

    // From 100 Hz at 0 to 20000 Hz at 1.
    double cutoffhz (float v) { return std::pow (10.0, 2.0 + 2.3010299956639813 * (double) v); }
    float cutofftexthz (float v) { return std::pow (10.0f, v * 2.30103f + 2.0f); }
    double cutofffromtexthz (double hz) { return (std::log10 (hz) - 2.0) / 2.30103; }

    double linear (float v) { return (double) v; }
}

namespace portcurves
{
    double frequencyhz (float v) { return curves::frequencytexthz (v); }
    double frequencyfromhz (double hz) { return curves::frequencyfromtexthz (hz); }

    constexpr double thresholdoffdb = -96.0;
    // At 0 the gain is 0 and its logarithm minus infinity, which the maximum turns into -96; 1
    // gives about -3 dB.
    double thresholddb (float v) { return std::max (20.0 * std::log10 (curves::thresholdgain (v)), thresholdoffdb); }
    double thresholdfromdb (double db)
    {
        // Without this case -96 dB would come back as about 0.0047 instead of 0, and off would not
        // survive a round trip.
        if (db <= thresholdoffdb)
            return 0.0;
        return curves::thresholdfromgain (std::pow (10.0, (double) (float) db * 0.05));
    }

    double attackms (float v) { return curves::attacktextms (v); }
    double attackfromms (double ms) { return curves::attackfromtextms (ms); }

    double releasems (float v) { return curves::releasetextms (v); }
    double releasefromms (double ms) { return curves::releasefromtextms (ms); }

    double cutoffhz (float v) { return curves::cutofftexthz (v); }
    double cutofffromhz (double hz) { return curves::cutofffromtexthz (hz); }

    double gain (float v) { return (double) v; }
    double fromgain (double g) { return g; }
}

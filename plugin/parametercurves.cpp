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

    // Frequency is 20 · 5^v Hz and the lowpass cutoff 100 · 200^v Hz, both written as powers
    // of ten.
    const double frequencylowestdecades = std::log10 (20.0);
    const double frequencyspandecades = 2.0 - frequencylowestdecades; // log10 (100 / 20)
    const double cutofflowestdecades = 2.0;                           // log10 (100)
    const double cutoffspandecades = std::log10 (200.0);
    // The texts' own figures: log10 20 and log10 200 to six, and the span of the frequency
    // as 2 − 1.30103 comes out in single precision.
    constexpr double frequencytextlowest = 1.30103, frequencytextspan = 0.69896996;
    constexpr double cutofftextlowest = 2.0, cutofftextspan = 2.30103;
    static_assert ((float) frequencytextspan == 2.0f - (float) frequencytextlowest);

    // An envelope time from lowest to highest ms is (√lowest + (√highest − √lowest) · v)² ms.
    // The engine's roots are to ten decimals, as the curves have always been: rounded from
    // std::sqrt they would move every time the engine computes by an ulp or two.
    constexpr double attackoffset = 7.0710678119;   // √50
    constexpr double attackslope = 15.2896119631;   // √500 − √50
    constexpr double releaseoffset = 12.2474487139; // √150
    constexpr double releaseslope = 26.4823847482;  // √1500 − √150
    constexpr bool roottotendecimals (double root, double square)
    {
        const double error = root * root - square; // about 2 · root · (root − √square)
        return error < 2e-10 * root && -error < 2e-10 * root;
    }
    static_assert (roottotendecimals (attackoffset, 50.0) && roottotendecimals (attackoffset + attackslope, 500.0));
    static_assert (roottotendecimals (releaseoffset, 150.0) && roottotendecimals (releaseoffset + releaseslope, 1500.0));
    constexpr float attacktextslope = (float) attackslope, attacktextoffset = (float) attackoffset;
    constexpr float releasetextslope = (float) releaseslope, releasetextoffset = (float) releaseoffset;
    // The gain at the top of the Threshold range, about −3 dB.
    constexpr float thresholdtopgain = 0.7079f;
}

namespace curves
{
    double frequencyhz (float v) { return std::pow (10.0, frequencylowestdecades + frequencyspandecades * (double) v); }
    float frequencytexthz (float v) { return std::pow (10.0f, v * (float) frequencytextspan + (float) frequencytextlowest); }
    double frequencyfromtexthz (double hz) { return (std::log10 (hz) - frequencytextlowest) / frequencytextspan; }

    double thresholdgain (float v) { return (double) v * (double) v * (double) thresholdtopgain; }
    double thresholdfromgain (double gain) { return std::sqrt (gain / (double) thresholdtopgain); }

    double attackms (float v) { return squared (attackslope * (double) v + attackoffset); }
    double attacktextms (float v) { return squaredfloat (v, attacktextslope, attacktextoffset); }
    double attackfromtextms (double ms) { return fromsquared (ms, attacktextslope, attacktextoffset); }

    double releasems (float v) { return squared (releaseslope * (double) v + releaseoffset); }
    double releasetextms (float v) { return squaredfloat (v, releasetextslope, releasetextoffset); }
    double releasefromtextms (double ms) { return fromsquared (ms, releasetextslope, releasetextoffset); }

    double cutoffhz (float v) { return std::pow (10.0, cutofflowestdecades + cutoffspandecades * (double) v); }
    float cutofftexthz (float v) { return std::pow (10.0f, v * (float) cutofftextspan + (float) cutofftextlowest); }
    double cutofffromtexthz (double hz) { return (std::log10 (hz) - cutofftextlowest) / cutofftextspan; }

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

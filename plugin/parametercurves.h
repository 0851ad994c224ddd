#pragma once

// What the normalised parameter values mean. The engine's curves run in double precision;
// the host texts were first made with single-precision constants, and the texts hosts and
// users saved depend on them, so those keep their own versions, side by side here.
namespace curves
{
    double frequencyhz (float v);
    float frequencytexthz (float v);
    double frequencyfromtexthz (double hz);

    double thresholdgain (float v);
    double thresholdfromgain (double gain);

    double attackms (float v);
    double attacktextms (float v);
    double attackfromtextms (double ms);

    double releasems (float v);
    double releasetextms (float v);
    double releasefromtextms (double ms);

    double cutoffhz (float v);
    float cutofftexthz (float v);
    double cutofffromtexthz (double hz);

    double linear (float v);
}

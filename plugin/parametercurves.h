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

// The parameters' values as LV2 hosts show them on control ports, in their own units. The
// numbers are the host texts' numbers, so a port set to 45 and the text "45hz" give the
// same value.
namespace portcurves
{
    double frequencyhz (float v);
    double frequencyfromhz (double hz);

    // Decibels of the threshold's gain; its lowest value, -96 dB, is off.
    double thresholddb (float v);
    double thresholdfromdb (double db);

    double attackms (float v);
    double attackfromms (double ms);

    double releasems (float v);
    double releasefromms (double ms);

    double cutoffhz (float v);
    double cutofffromhz (double hz);

    double gain (float v);
    double fromgain (double g);
}

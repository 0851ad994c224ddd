#include "valuelabels.h"

#include <algorithm>
#include <cmath>

namespace
{
    // std::round rounds halves away from zero, as the labels want.
    juce::String whole (double x) { return juce::String ((juce::int64) std::round (x)); }
}

juce::String valuelabel (int control, float value)
{
    const double v = value;
    switch (control)
    {
        case 0:
            return whole (std::pow (10.0, 0.6989700043360187 * v + 1.3010299956639813)) + "Hz";
        case 1:
        {
            double d = 20.0 * std::log10 (std::max (v * v * (double) 0.7079f, (double) 0.000001f));
            d = std::max (d, -100.0);
            const auto n = (juce::int64) std::round (d);
            return n < -95 ? juce::String ("Off") : juce::String (n) + "dB";
        }
        case 2:
        {
            const double t = 15.2896119631 * v + 7.0710678119;
            return whole (t * t) + "ms";
        }
        case 3:
        {
            const double t = 26.4823847482 * v + 12.2474487139;
            return whole (t * t) + "ms";
        }
        case 4:
        {
            if (value >= 1.0f)
                return "Off";
            const auto u = (juce::int64) std::pow (10.0, 2.3010299956639813 * v + 2.0);
            if (u < 10000)
                return juce::String (u) + "Hz";
            return juce::String ((juce::int64) std::round ((float) u * 0.001f)) + "kHz";
        }
        default:
            return {};
    }
}

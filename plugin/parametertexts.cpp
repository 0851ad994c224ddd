/*
 * Converts normalised parameter values to the texts shown by hosts and on the controls, and typed
 * text back to normalised values. Formatting runs a value through its curve and rounds the result.
 * Parsing takes the number at the front of the text, decides from its size or unit letters what it
 * means, and applies the inverse curve where it is a physical value. No state is kept between
 * calls.
 */
#include "parametertexts.h"

#include <cmath>

#include "parametercurves.h"

namespace
{
    // Typed text can read as "nan"; it must never reach a parameter, so it counts as 0.
    float clamp01 (double x)
    {
        if (std::isnan (x))
            return 0.0f;
        return (float) juce::jlimit (0.0, 1.0, x);
    }

    double numberin (const juce::String& t)
    {
        // JUCE stops at the first character that is not part of the number, so "440hz" gives 440
        // and text without a leading number gives 0.
        const double x = t.getDoubleValue();
        return std::isnan (x) ? 0.0 : x;
    }

    bool has (const juce::String& t, const char* what) { return t.containsIgnoreCase (what); }

    // std::round rounds halves away from zero, as the texts want.
    juce::String whole (double x) { return juce::String ((juce::int64) std::round (x)); }
    juce::String whole (double x, const char* unit) { return whole (x) + unit; }

    // A number up to 1 is taken as the normalised value itself.
    float fromphysical (const juce::String& t, double (*inverse) (double))
    {
        const double x = numberin (t);
        // Negative numbers also land here and clamp to 0; "0.5" stays 0.5, while "440hz" goes
        // through the inverse curve.
        if (x <= 1.0)
            return clamp01 (x);
        return clamp01 (inverse (x));
    }
}

juce::String tofreq (float v, int) { return whole (curves::frequencytexthz (v), "hz"); }
float fromfreq (const juce::String& t) { return fromphysical (t, curves::frequencyfromtexthz); }

juce::String tothreshold (float v, int)
{
    // The floor keeps log10 away from zero: a gain of 0 becomes -120 dB, which the next line
    // raises to -100.
    const double g = std::max (curves::thresholdgain (v), (double) 0.000001f);
    const float db = (float) std::max (20.0 * std::log10 (g), -100.0);
    if (db <= -96.0f)
        return "off";

    // Two decimals with the magnitude rounded half up, independent of the C library's rounding mode.
    const auto hundredths = (juce::int64) std::floor (std::abs ((double) db) * 100.0 + 0.5);
    // The sign depends on the rounded value, so -0.004 gives "0.00db" without a minus; -3.05 gives
    // 305 hundredths, and the padding keeps the zero in "-3.05db".
    juce::String text = db < 0.0f && hundredths != 0 ? "-" : "";
    text << juce::String (hundredths / 100) << "." << juce::String (hundredths % 100).paddedLeft ('0', 2) << "db";
    return text;
}

float fromthreshold (const juce::String& t)
{
    if (has (t, "f"))
        return 0.0f;
    const float x = (float) numberin (t);
    if (x >= 0.0f)
        return std::min (x, 1.0f);
    // Only negative numbers are decibels: -6 becomes a gain of about 0.501 before the inverse
    // curve.
    if (x > -100.0f)
        return (float) std::min (1.0, curves::thresholdfromgain (std::pow (10.0, (double) x * 0.05)));
    return 0.0f;
}

juce::String toattack (float v, int) { return whole (curves::attacktextms (v), "ms"); }
float fromattack (const juce::String& t) { return fromphysical (t, curves::attackfromtextms); }
juce::String torelease (float v, int) { return whole (curves::releasetextms (v), "ms"); }
float fromrelease (const juce::String& t) { return fromphysical (t, curves::releasefromtextms); }

juce::String tocutoff (float v, int)
{
    if (v >= 1.0f)
        return "off";
    return whole (curves::cutofftexthz (v), "hz");
}

float fromcutoff (const juce::String& t)
{
    // "off" is the top of this range, where for the threshold it is the bottom.
    if (has (t, "f"))
        return 1.0f;

    double x = numberin (t);
    // "khz" sets both flags, so kilo has to be tested before hertz below.
    const bool kilo = has (t, "k"), hertz = has (t, "hz");
    if (! kilo && ! hertz && x <= 1.0)
        return clamp01 (x);

    // So "5" and "5k" both mean 5000 Hz, "500" means 500 Hz and "15hz" stays 15 Hz.
    if (kilo)
        x *= 1000.0;
    else if (! hertz && x < 20.0)
        x *= 1000.0; // a bare small number is read as kilohertz

    return clamp01 (curves::cutofffromtexthz (x));
}

juce::String tonormalized (float v, int) { return juce::String::formatted ("%.3f", (double) v); }
float fromnormalized (const juce::String& t) { return clamp01 (numberin (t)); }

juce::String tobool (bool b, int) { return b ? "on" : "off"; }

bool frombool (const juce::String& t)
{
    // The tests run in order: "on" matches here and "off" at the next one. Text with none of the
    // four characters, such as "true", counts as on.
    if (has (t, "n"))
        return true;
    if (has (t, "f"))
        return false;
    if (has (t, "1"))
        return true;
    return ! has (t, "0");
}

juce::String toswitch (float v, int maximumlength) { return tobool (v > 0.5f, maximumlength); }
float fromswitch (const juce::String& t) { return frombool (t) ? 1.0f : 0.0f; }

juce::String labelfreq (float v) { return whole (curves::frequencyhz (v)) + "Hz"; }

juce::String labelthreshold (float v)
{
    const double d = std::max (20.0 * std::log10 (std::max (curves::thresholdgain (v), (double) 0.000001f)), -100.0);
    const auto n = (juce::int64) std::round (d);
    // Rounding comes before the test, so -95.7 dB is drawn as "Off" although the host text still
    // reads "-95.70db".
    return n < -95 ? juce::String ("Off") : juce::String (n) + "dB";
}

juce::String labelattack (float v) { return whole (curves::attackms (v)) + "ms"; }
juce::String labelrelease (float v) { return whole (curves::releasems (v)) + "ms"; }

juce::String labelcutoff (float v)
{
    if (v >= 1.0f)
        return "Off";
    // The cast drops the fraction; from 10000 up the label changes to rounded kilohertz, so 12600
    // reads "13kHz".
    const auto u = (juce::int64) curves::cutoffhz (v);
    if (u < 10000)
        return juce::String (u) + "Hz";
    return juce::String ((juce::int64) std::round ((float) u * 0.001f)) + "kHz";
}

juce::String labelgain (float v)
{
    // A gain of 0 is floored to -120 dB and reads "Off"; 0.5 reads "-6dB".
    const double d = 20.0 * std::log10 (std::max ((double) v, 0.000001));
    const auto n = (juce::int64) std::round (d);
    return n < -95 ? juce::String ("Off") : juce::String (n) + "dB";
}

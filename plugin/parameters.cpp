#include "parameters.h"

#include <cmath>

namespace curves
{
    double frequencyhz (float v) { return std::pow (10.0, 1.3010299956639813 + 0.6989700043360187 * (double) v); }
    double thresholdgain (float v) { return (double) v * (double) v * (double) 0.7079f; }
    double attackms (float v) { const double s = 15.2896119631 * (double) v + 7.0710678119; return s * s; }
    double releasems (float v) { const double s = 26.4823847482 * (double) v + 12.2474487139; return s * s; }
    double cutoffhz (float v) { return std::pow (10.0, 2.0 + 2.3010299956639813 * (double) v); }
}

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
        const double x = t.getDoubleValue();
        return std::isnan (x) ? 0.0 : x;
    }

    bool has (const juce::String& t, const char* what) { return t.containsIgnoreCase (what); }

    juce::String whole (double x, const char* unit) { return juce::String ((juce::int64) std::round (x)) + unit; }

    juce::String tosquaredms (float v, float slope, float offset)
    {
        const float s = v * slope + offset;
        return whole ((double) s * (double) s, "ms");
    }

    float fromsquaredms (const juce::String& t, float slope, float offset)
    {
        const double x = numberin (t);
        if (x <= 1.0)
            return clamp01 (x);
        return clamp01 ((std::sqrt (x) - (double) offset) / (double) slope);
    }

    constexpr float attackslope = 15.289612f, attackoffset = 7.071068f;
    constexpr float releaseslope = 26.482386f, releaseoffset = 12.247449f;
}

juce::String tofreq (float v, int)
{
    const float hz = std::pow (10.0f, v * 0.69896996f + 1.30103f);
    return whole (hz, "hz");
}

float fromfreq (const juce::String& t)
{
    const double x = numberin (t);
    if (x <= 1.0)
        return clamp01 (x);
    return clamp01 ((std::log10 (x) - 1.30103) / 0.69896996);
}

juce::String tothreshold (float v, int)
{
    const double g = std::max ((double) v * (double) v * (double) 0.7079f, (double) 0.000001f);
    const float db = (float) std::max (20.0 * std::log10 (g), -100.0);
    if (db <= -96.0f)
        return "off";

    // Two decimals with the magnitude rounded half up, independent of the C library's rounding mode.
    const auto hundredths = (juce::int64) std::floor (std::abs ((double) db) * 100.0 + 0.5);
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
    if (x > -100.0f)
        return (float) std::min (1.0, std::sqrt (std::pow (10.0, (double) x * 0.05) / (double) 0.7079f));
    return 0.0f;
}

juce::String toattack (float v, int) { return tosquaredms (v, attackslope, attackoffset); }
float fromattack (const juce::String& t) { return fromsquaredms (t, attackslope, attackoffset); }
juce::String torelease (float v, int) { return tosquaredms (v, releaseslope, releaseoffset); }
float fromrelease (const juce::String& t) { return fromsquaredms (t, releaseslope, releaseoffset); }

juce::String tocutoff (float v, int)
{
    if (v >= 1.0f)
        return "off";
    const float hz = std::pow (10.0f, v * 2.30103f + 2.0f);
    return whole (hz, "hz");
}

float fromcutoff (const juce::String& t)
{
    if (has (t, "f"))
        return 1.0f;

    double x = numberin (t);
    const bool kilo = has (t, "k"), hertz = has (t, "hz");
    if (! kilo && ! hertz && x <= 1.0)
        return clamp01 (x);

    if (kilo)
        x *= 1000.0;
    else if (! hertz && x < 20.0)
        x *= 1000.0; // a bare small number is read as kilohertz

    return clamp01 ((std::log10 (x) - 2.0) / 2.30103);
}

juce::String tonormalized (float v, int) { return juce::String::formatted ("%.3f", (double) v); }
float fromnormalized (const juce::String& t) { return clamp01 (numberin (t)); }

juce::String tobool (bool b, int) { return b ? "on" : "off"; }

bool frombool (const juce::String& t)
{
    if (has (t, "n"))
        return true;
    if (has (t, "f"))
        return false;
    if (has (t, "1"))
        return true;
    return ! has (t, "0");
}

juce::AudioProcessorValueTreeState::ParameterLayout makeparameterlayout()
{
    using floattotext = juce::String (*) (float, int);
    using textofloat = float (*) (const juce::String&);

    struct floatparameter
    {
        const char* id;
        const char* name;
        float defaultvalue;
        floattotext totext;
        textofloat fromtext;
    };

    auto makefloat = [] (const floatparameter& p)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { p.id, 1 }, p.name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), p.defaultvalue,
            juce::AudioParameterFloatAttributes()
                .withLabel ({})
                .withCategory (juce::AudioProcessorParameter::genericParameter)
                .withStringFromValueFunction (p.totext)
                .withValueFromStringFunction (p.fromtext));
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makefloat ({ "freq", "Frequency", 0.58f, tofreq, fromfreq }),
                makefloat ({ "threshold", "Threshold", 0.02f, tothreshold, fromthreshold }),
                makefloat ({ "attack", "Attack", 0.17f, toattack, fromattack }),
                makefloat ({ "release", "Release", 0.18f, torelease, fromrelease }),
                makefloat ({ "lowpass", "Sidechain lowpass", 0.0f, tocutoff, fromcutoff }));
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { monitorid, 1 }, "Monitor sidechain", false,
        juce::AudioParameterBoolAttributes()
            .withLabel ({})
            .withCategory (juce::AudioProcessorParameter::genericParameter)
            .withStringFromValueFunction (tobool)
            .withValueFromStringFunction (frombool)));
    layout.add (makefloat ({ "dry", "Dry", 1.0f, tonormalized, fromnormalized }),
                makefloat ({ "wet", "Wet", 0.18f, tonormalized, fromnormalized }));
    return layout;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How a host spreads a port's range over its slider.
enum class dovetail_portscale { linear, logarithmic };

// What a parameter's normalised value means in its own unit, for hosts that show and set
// parameters as LV2 control ports: hertz, decibels, milliseconds or a plain gain.
struct dovetail_portunits
{
    const char* unituri = ""; // an LV2 unit (http://lv2plug.in/ns/extensions/units#hz), or none
    // The ends of the range as hosts show them; the port values are kept within them, so a
    // curve's last bit of rounding (20.000002 Hz) never shows.
    float minimum = 0.0f, maximum = 1.0f;
    double (*toport) (float normalised) = nullptr;
    double (*fromport) (double portvalue) = nullptr;
    dovetail_portscale scale = dovetail_portscale::linear;
    // One end of the range that has a name of its own (a threshold or a filter that is "Off").
    const char* namedlabel = nullptr;
    float namedvalue = 0.0f; // normalised
};

// A float parameter that tells LV2 hosts its port's unit. Everything else about it is an
// ordinary juce::AudioParameterFloat.
class dovetail_unitsparameter : public juce::AudioParameterFloat, public juce::LV2ControlPortUnits
{
public:
    dovetail_unitsparameter (const juce::ParameterID& id, const juce::String& parametername, juce::NormalisableRange<float> parameterrange,
                             float defaultvalue, const juce::AudioParameterFloatAttributes& attributes, dovetail_portunits units);

    juce::Range<float> getPortRange() const override;
    float toPortValue (float normalised) const override;
    float fromPortValue (float portvalue) const override;
    juce::String getPortUnitUri() const override;
    bool isPortLogarithmic() const override;
    std::vector<ScalePoint> getPortScalePoints() const override;

private:
    dovetail_portunits units;
};

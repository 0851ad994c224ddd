/*
 * Translates between a parameter's normalised value and the value in its unit that an LV2 host
 * shows and sets, through two function pointers, clamping the results both ways.
 */
#include "dovetail_unitsparameter.h"

#include <cmath>

dovetail_unitsparameter::dovetail_unitsparameter (const juce::ParameterID& id, const juce::String& parametername,
                                                  juce::NormalisableRange<float> parameterrange, float defaultvalue,
                                                  const juce::AudioParameterFloatAttributes& attributes, dovetail_portunits u)
    : juce::AudioParameterFloat (id, parametername, parameterrange, defaultvalue, attributes), units (u)
{
    // Both pointers are later called without a null check, and jassert only reports in debug
    // builds.
    jassert (units.toport != nullptr && units.fromport != nullptr);
}

juce::Range<float> dovetail_unitsparameter::getPortRange() const { return { units.minimum, units.maximum }; }

float dovetail_unitsparameter::toPortValue (float normalised) const
{
    return juce::jlimit (units.minimum, units.maximum, (float) units.toport (normalised));
}

float dovetail_unitsparameter::fromPortValue (float portvalue) const
{
    // A host may set anything, including values no unit has (a negative frequency).
    const double v = units.fromport ((double) portvalue);
    // NaN needs its own test: every ordering comparison with it is false, so jlimit would let it
    // through. Infinities are clamped to 0 or 1.
    return std::isnan (v) ? 0.0f : (float) juce::jlimit (0.0, 1.0, v);
}

juce::String dovetail_unitsparameter::getPortUnitUri() const { return units.unituri; }

bool dovetail_unitsparameter::isPortLogarithmic() const { return units.scale == dovetail_portscale::logarithmic; }

std::vector<juce::LV2ControlPortUnits::ScalePoint> dovetail_unitsparameter::getPortScalePoints() const
{
    if (units.namedlabel == nullptr)
        return {};
    // namedvalue is normalised, so it takes the same conversion and clamp as the parameter's own
    // values.
    return { { toPortValue (units.namedvalue), units.namedlabel } };
}

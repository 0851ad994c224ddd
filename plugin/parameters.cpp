/*
 * Turns each row of the parameter table into a JUCE parameter, in table order: a switch becomes a
 * bool, anything else a continuous value from 0 to 1. The rows' own text functions do the
 * conversion to and from host texts.
 */
#include "parameters.h"

juce::AudioProcessorValueTreeState::ParameterLayout makeparameterlayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parametertable)
    {
        const juce::ParameterID id { row.id, 1 };
        if (row.isswitch())
        {
            // Copied so that the lambdas, which outlive this loop, hold no reference to its row.
            const auto totext = row.totext;
            const auto fromtext = row.fromtext;
            // The default and a parsed text both count as on only above 0.5; exactly 0.5 is off.
            layout.add (std::make_unique<juce::AudioParameterBool> (
                id, row.name, row.defaultvalue > 0.5f,
                juce::AudioParameterBoolAttributes()
                    .withLabel ({})
                    .withCategory (juce::AudioProcessorParameter::genericParameter)
                    .withStringFromValueFunction ([totext] (bool b, int length) { return totext (b ? 1.0f : 0.0f, length); })
                    .withValueFromStringFunction ([fromtext] (const juce::String& t) { return fromtext (t) > 0.5f; })));
            continue;
        }
        // Interval 0 means no steps and skew 1 a straight line, so the range leaves the normalised
        // value unchanged.
        layout.add (std::make_unique<dovetail_unitsparameter> (id, row.name, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                               row.defaultvalue,
                                                               juce::AudioParameterFloatAttributes()
                                                                   .withLabel ({})
                                                                   .withCategory (juce::AudioProcessorParameter::genericParameter)
                                                                   .withStringFromValueFunction (row.totext)
                                                                   .withValueFromStringFunction (row.fromtext),
                                                               row.portunits));
    }
    return layout;
}

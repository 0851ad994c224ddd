/*
 * Turns a control's normalised value into text, using the label function in its facts when it has
 * one.
 */
#include "valuelabels.h"

#include "parameters.h"

juce::String valuelabel (controlindex control, float value)
{
    if (! iscontrol (control))
        return {};
    const auto label = controlfacts (control).label;
    return label != nullptr ? label (value) : juce::String();
}

juce::String readoutlabel (controlindex control, float value)
{
    if (! iscontrol (control))
        return {};
    const auto& row = controlfacts (control);
    // Without a label function the value reads as a gain.
    return row.label == nullptr && ! row.isswitch() ? labelgain (value) : juce::String();
}

/*
 * Looks up a control's row in parametertable; valuelabel() uses the row's own label function,
 * readoutlabel() falls back to a gain text, and out-of-range controls give empty text.
 */
#include "valuelabels.h"

#include "parameters.h"

juce::String valuelabel (int control, float value)
{
    if (control < 0 || control >= (int) parametertable.size())
        return {};
    const auto label = parametertable[(size_t) control].label;
    return label != nullptr ? label (value) : juce::String();
}

juce::String readoutlabel (int control, float value)
{
    if (control < 0 || control >= (int) parametertable.size())
        return {};
    const auto& row = parametertable[(size_t) control];
    return row.label == nullptr && ! row.isswitch() ? labelgain (value) : juce::String();
}

/*
 * Switches programs by gliding the parameters to the new program's values instead of jumping.
 * Selecting a program records the starting values, sets glideprogress to 1 and makes sure the
 * timer runs; each tick moves the pots closer until a last tick sets the exact values and stops.
 * Pots flagged in knobheld are left out of the glide.
 */
#include "processor.h"

void OkavelAudioProcessor::setCurrentProgram (int index)
{
    // Hosts do send indexes outside the list; they select nothing.
    if (! validprogram (index) || index == currentprogram.load())
        return;

    undomanager.beginNewTransaction ("Changed preset to " + presets[(size_t) index].name);

    const bool gliding = (double) glideprogress.load() >= 0.001;
    const auto& previous = presets[(size_t) currentprogram.load()];
    for (int i = 0; i < paramcount; ++i)
    {
        // During a glide the values continue from where they are, so a second change causes no
        // jump. Held pots were skipped by the timer, so their glide value is stale and is taken
        // from the previous program.
        if (! gliding || knobheld[(size_t) i].load())
            glidevalues[(size_t) i] = params.pots[(size_t) i].normalise (previous.value (i));
        knobheld[(size_t) i].store (false);
    }

    currentprogram.store (index);

    const float before = glideprogress.exchange (1.0f);
    // A timer already running is left alone, since restarting it would put off the next tick on
    // every quick change.
    if (before <= 0.0f || ! isTimerRunning())
        startTimer (33);
}

// Stops where the last tick left the parameters, without moving them to the target.
void OkavelAudioProcessor::endglide()
{
    stopTimer();
    glideprogress.store (0.0f);
}

void OkavelAudioProcessor::timerCallback()
{
    // Progress is the share of the distance still left, 1 - 0.36 per tick. It falls below 0.001 on
    // the 16th tick, after about half a second.
    const float progress = glideprogress.load() * 0.64f;
    const auto& target = presets[(size_t) currentprogram.load()];

    if ((double) progress < 0.001)
    {
        glideprogress.store (progress);
        for (int i = 0; i < paramcount; ++i)
            if (! knobheld[(size_t) i].load())
                setparameter (params.pots[(size_t) i].id, params.pots[(size_t) i].normalise (target.value (i)));
        glideprogress.store (0.0f);
        // Later edits then start their own undo step instead of joining the glide's.
        undomanager.beginNewTransaction ({});
        stopTimer();
        return;
    }

    glideprogress.store (progress);
    for (int i = 0; i < paramcount; ++i)
    {
        if (knobheld[(size_t) i].load())
            continue;
        auto& g = glidevalues[(size_t) i];
        // From 0.2 towards 0.7 the first tick gives 0.38 and the second 0.4952.
        g = g + (params.pots[(size_t) i].normalise (target.value (i)) - g) * 0.36f;
        setparameter (params.pots[(size_t) i].id, g);
    }
}

const juce::String OkavelAudioProcessor::getProgramName (int index)
{
    return validprogram (index) ? presets[(size_t) index].name : juce::String();
}

void OkavelAudioProcessor::changeProgramName (int index, const juce::String& name)
{
    // A line feed would split the name over two lines of the saved state.
    if (validprogram (index))
        presets[(size_t) index].name = name.replaceCharacter ('\n', ' ');
}

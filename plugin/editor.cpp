#include "editor.h"

#include "valuelabels.h"

namespace
{
    const char* const descriptions[] = {
        "Frequency of the sub-oscillator",
        "Threshold for side-chain signal detection",
        "Attack time of envelope follower controlling the sub-oscillator",
        "Release time of envelope follower controlling the sub-oscillator",
        "Low-pass filter cutoff removing higher frequencies from the side-chain signal controlling the envelope follower",
        "Listen to side-chain signal controlling the envelope follower",
        "Gain of the original signal",
        "Gain of the sub-oscillator",
    };
}

OkavelAudioProcessorEditor::OkavelAudioProcessorEditor (OkavelAudioProcessor& p, pluginpreset values, pluginparams descriptionsof)
    : juce::AudioProcessorEditor (p), dovetail_gui (p, *this), audio_processor (p)
{
    width = 322;
    height = 408;
    default_scale = 1.0f;
    ui_scale_step = 0.5f;
    show_banner = true;
    scalable = true;

    fillcontrols (values, descriptionsof);

    for (int i = 0; i < controlcount; ++i)
        knobs[(size_t) i].description = descriptions[i];
    for (int i = 0; i < knobcount; ++i)
        knobs[(size_t) i].description = lookandfeel.add_line_breaks (knobs[(size_t) i].description);

    recalclabels();
    init (&lookandfeel);
}

OkavelAudioProcessorEditor::~OkavelAudioProcessorEditor()
{
    teardown();
}

void OkavelAudioProcessorEditor::fillcontrols (const pluginpreset& values, const pluginparams& descriptionsof)
{
    for (int i = 0; i < controlcount; ++i)
    {
        auto& k = knobs[(size_t) i];
        k.x = 37 + 248 * (i / 4);
        k.y = 46 + 100 * (i % 4);
        if (i == togglecontrol)
        {
            k.id = monitorid;
            k.name = "Monitor Sidechain";
            k.value = descriptionsof.monitorsmooth.target > 0.5f ? 1.0f : 0.0f;
        }
        else
        {
            const auto p = (size_t) potof (i);
            const auto& pot = descriptionsof.pots[p];
            k.id = pot.id;
            k.name = pot.name;
            k.minimumvalue = pot.minimumvalue;
            k.maximumvalue = pot.maximumvalue;
            k.value = (values.values[p] - k.minimumvalue) / (k.maximumvalue - k.minimumvalue);
            k.defaultvalue = (pot.defaultvalue - k.minimumvalue) / (k.maximumvalue - k.minimumvalue);
        }
        audio_processor.parameters.addParameterListener (k.id, this);
        listened_ids.push_back (k.id);
        ++knobcount;
    }
}

void OkavelAudioProcessorEditor::recalclabels()
{
    std::array<juce::String, labelledcontrols> labels;
    for (int i = 0; i < labelledcontrols; ++i)
        labels[(size_t) i] = valuelabel (i, knobs[(size_t) i].value.load());
    const std::lock_guard<std::mutex> lock (labelmutex);
    for (int i = 0; i < labelledcontrols; ++i)
        knobs[(size_t) i].label.swapWith (labels[(size_t) i]);
}

void OkavelAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int i = 0; i < knobcount; ++i)
    {
        if (knobs[(size_t) i].id != parameterID)
            continue;
        knobs[(size_t) i].value = newValue;
        if (i < labelledcontrols)
        {
            // Hosts may automate from the audio thread: there only the value is stored and
            // the labels follow at the next timer tick.
            if (juce::MessageManager::existsAndIsCurrentThread())
                recalclabels();
            else
                labelsstale = true;
        }
        return;
    }
}

void OkavelAudioProcessorEditor::timerCallback()
{
    if (audio_processor.amplitude_count.load() > 0)
    {
        vis = audio_processor.amplitude_sum.load() / (float) audio_processor.amplitude_count.load();
        audio_processor.amplitude_sum.exchange (0.0f);
        audio_processor.amplitude_count.exchange (0);
    }
    else
    {
        vis = vis.load() * 0.9f;
    }

    const float target = hover < -1 ? 1.0f : 0.0f;
    const float fade = hoverfade.load();
    if (fade != target)
        hoverfade = juce::jlimit (0.0f, 1.0f, fade + (target > fade ? 0.1f : -0.1f));

    if (labelsstale.exchange (false))
        recalclabels();

    update();
}

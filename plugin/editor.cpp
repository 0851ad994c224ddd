#include "editor.h"

#include "BinaryData.h"
#include "valuelabels.h"

OkavelAudioProcessorEditor::OkavelAudioProcessorEditor (OkavelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), dovetail_gui (p, *this), audio_processor (p)
{
    width = 322;
    height = 408;
    default_scale = 1.0f;
    ui_scale_step = 0.5f;
    show_banner = true;
    banner_png = BinaryData::notice_png;
    banner_png_size = BinaryData::notice_pngSize;
    scalable = true;

    fillcontrols();

    recalclabels();
    // Keys reach the editor once a click has given it the focus; it never takes them from
    // the host before that.
    setWantsKeyboardFocus (true);
    init (&lookandfeel);
}

OkavelAudioProcessorEditor::~OkavelAudioProcessorEditor() { teardown(); }

void OkavelAudioProcessorEditor::fillcontrols()
{
    // The values the pots are heading to, so that a glide in progress shows where it goes.
    const auto values = audio_processor.currentvalues();
    for (int i = 0; i < controlcount; ++i)
    {
        const auto& row = parametertable[(size_t) i];
        auto& k = knobs[(size_t) i];
        k.x = 37 + 248 * row.column;
        k.y = 46 + 100 * row.row;
        k.id = row.id;
        k.name = row.editorname;
        k.description = lookandfeel.add_line_breaks (row.help);
        k.value = row.isswitch() ? (audio_processor.monitortarget() > 0.5f ? 1.0f : 0.0f) : values.values[(size_t) row.pot];
        k.defaultvalue = row.defaultvalue;
        audio_processor.parameters().addParameterListener (k.id, this);
        listened_ids.push_back (k.id);
        ++knobcount;
    }
}

void OkavelAudioProcessorEditor::recalclabels()
{
    std::array<juce::String, controlcount> labels;
    for (int i = 0; i < controlcount; ++i)
    {
        const float v = knobs[(size_t) i].value.load();
        if (i < labelledcontrols)
            labels[(size_t) i] = valuelabel (i, v);
        else if (i == readout)
            labels[(size_t) i] = readoutlabel (i, v);
    }
    {
        const std::lock_guard<std::mutex> lock (labelmutex);
        for (int i = 0; i < controlcount; ++i)
            knobs[(size_t) i].label.swapWith (labels[(size_t) i]);
    }
    request_frame();
}

void OkavelAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int i = 0; i < knobcount; ++i)
    {
        if (knobs[(size_t) i].id != parameterID)
            continue;
        knobs[(size_t) i].value = newValue;
        request_frame();
        if (i < labelledcontrols || i == readout)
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

void OkavelAudioProcessorEditor::showreadout (int control, int ticks)
{
    if (control < labelledcontrols || control >= controlcount || parametertable[(size_t) control].isswitch())
        return;
    readoutleft = ticks;
    if (readout != control)
    {
        readout = control;
        recalclabels();
    }
}

void OkavelAudioProcessorEditor::stepreadout()
{
    // A readout held by a drag has no ticks counted; it goes with the release.
    if (readout < 0 || readoutleft <= 0 || --readoutleft > 0)
        return;
    readout = -1;
    recalclabels();
}

void OkavelAudioProcessorEditor::timerCallback()
{
    const float before = vis.load();
    if (const auto level = audio_processor.meter().take(); level.count > 0)
        vis = level.sum / (float) level.count;
    else
    {
        // The decay would go on for a thousand ticks towards the smallest float; long before,
        // the level draws exactly as zero, and there it settles.
        const float decayed = before * 0.9f;
        vis = decayed < visfloor ? 0.0f : decayed;
    }
    const bool rebuilt = frame_buffers_rebuilt.exchange (false);
    if (vis.load() != before || rebuilt)
        historyleft = historyframes;

    const float target = hover < -1 ? 1.0f : 0.0f;
    const float fade = hoverfade.load();
    if (fade != target)
    {
        hoverfade = juce::jlimit (0.0f, 1.0f, fade + (target > fade ? 0.1f : -0.1f));
        request_frame();
    }

    if (labelsstale.exchange (false))
        recalclabels();
    stepreadout();

    // The level history moves on only with the frames drawn: counted as they are requested.
    if (historyleft > 0)
        request_frame();
    if (update() && historyleft > 0)
        --historyleft;
}

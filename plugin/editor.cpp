#include "editor.h"

#include "BinaryData.h"

OkavelAudioProcessorEditor::OkavelAudioProcessorEditor (OkavelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), dovetail_gui (p, *this), audio_processor (p),
      model (*this, startvalues(), [this] (const juce::String& text) { return lookandfeel.add_line_breaks (text); })
{
    for (const auto& row : parametertable)
        listen_to (row.id);
    // Keys reach the editor once a click has given it the focus; it never takes them from
    // the host before that.
    setWantsKeyboardFocus (true);
    dovetail_gui_setup setup;
    setup.width = editorlayout::width;
    setup.height = editorlayout::height;
    setup.default_scale = 1.0f;
    setup.ui_scale_step = 0.5f;
    setup.show_banner = true;
    setup.banner_png = BinaryData::notice_png;
    setup.banner_png_size = BinaryData::notice_pngSize;
    setup.scalable = true;
    init (&lookandfeel, setup);
}

OkavelAudioProcessorEditor::~OkavelAudioProcessorEditor() { teardown(); }

editormodel::values OkavelAudioProcessorEditor::startvalues() const
{
    // The values the pots are heading to, so that a glide in progress shows where it goes.
    const auto current = audio_processor.currentvalues();
    editormodel::values start {};
    for (const controlindex c : allcontrols)
    {
        const auto& row = controlfacts (c);
        start[(size_t) c] = row.isswitch() ? (audio_processor.monitortarget() > 0.5f ? 1.0f : 0.0f) : current.values[(size_t) row.pot];
    }
    return start;
}

void OkavelAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const controlindex i = controlofid (parameterID.toRawUTF8());
    if (! iscontrol (i))
        return;
    if (model.valuechanged (i, newValue))
    {
        // Hosts may automate from the audio thread: there only the value is stored and
        // the labels follow at the next timer tick.
        if (juce::MessageManager::existsAndIsCurrentThread())
            model.relabel();
        else
            model.labelsstale();
    }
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
    const bool rebuilt = take_frame_buffers_rebuilt();
    if (vis.load() != before || rebuilt)
        historyleft = historyframes;

    model.tick();

    // The level history moves on only with the frames drawn: counted as they are requested.
    if (historyleft > 0)
        request_frame();
    if (update() && historyleft > 0)
        --historyleft;
}

juce::RangedAudioParameter* OkavelAudioProcessorEditor::parameterof (controlindex control) const
{
    return audio_processor.parameters().getParameter (controlfacts (control).id);
}

void OkavelAudioProcessorEditor::setvalue (controlindex control, float normalised) { parameterof (control)->setValueNotifyingHost (normalised); }
void OkavelAudioProcessorEditor::begingesture (controlindex control) { parameterof (control)->beginChangeGesture(); }
void OkavelAudioProcessorEditor::endgesture (controlindex control) { parameterof (control)->endChangeGesture(); }
void OkavelAudioProcessorEditor::holdpot (potindex pot) { audio_processor.programs().hold (pot); }
void OkavelAudioProcessorEditor::begintransaction() { audio_processor.get_undo_manager().beginNewTransaction(); }
void OkavelAudioProcessorEditor::nametransaction (const juce::String& name) { audio_processor.get_undo_manager().setCurrentTransactionName (name); }
void OkavelAudioProcessorEditor::framewanted() { request_frame(); }

void OkavelAudioProcessorEditor::recordchanges()
{
    // The parameter tree records changes in the undo history from its own timer, a little
    // later; without this the change would land after the transaction had been named and
    // closed, in a new transaction without a name. Copying the state records them now.
    audio_processor.parameters().copyState();
}

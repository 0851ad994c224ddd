// Pointer handling: hit testing, dragging with a fine mode and an overshoot margin, the
// Monitor switch, double-click reset and the wheel; a control without a label shows its
// value while it is adjusted. Every edit goes through the parameter
// tree, so the host hears about it and the controls follow through parameterChanged.
#include "editor.h"

namespace
{
    constexpr float normalsensitivity = 0.005f;
    constexpr float finesensitivity = 0.0005f;
    constexpr float anchorcorrection = 0.0045f;

    bool finemodifier (const juce::ModifierKeys& m) { return m.isShiftDown() || m.isAltDown(); }
}

int OkavelAudioProcessorEditor::hittest (float px, float py) const
{
    if (px >= 134.0f && px <= 209.0f && py >= 144.0f && py <= 242.0f)
        return px >= 135.0f && px <= 181.0f && py >= 195.0f && py <= 241.0f ? -3 : -2;
    for (int i = 0; i < knobcount; ++i)
    {
        const float dx = (float) knobs[(size_t) i].x - px, dy = (float) knobs[(size_t) i].y - py;
        if (dx * dx + dy * dy <= 841.0f)
            return i;
    }
    return -1;
}

int OkavelAudioProcessorEditor::hittest (const juce::MouseEvent& event) const
{
    const float s = selected_scale();
    return hittest ((float) event.getPosition().x / s, (float) event.getPosition().y / s);
}

juce::RangedAudioParameter* OkavelAudioProcessorEditor::parameterof (int control) const
{
    return audio_processor.parameters().getParameter (knobs[(size_t) control].id);
}

void OkavelAudioProcessorEditor::recordchanges()
{
    // The parameter tree records changes in the undo history from its own timer, a little
    // later; without this the change would land after the transaction had been named and
    // closed, in a new transaction without a name. Copying the state records them now.
    audio_processor.parameters().copyState();
}

void OkavelAudioProcessorEditor::mouseMove (const juce::MouseEvent& event) { hover = dpi < 0.0f ? -1 : hittest (event); }

void OkavelAudioProcessorEditor::mouseExit (const juce::MouseEvent&) { hover = -1; }

void OkavelAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (dpi < 0.0f)
        return;
    auto& undo = audio_processor.get_undo_manager();

    if (event.mods.isRightButtonDown())
    {
        hover = hittest (event);
        juce::Component::SafePointer<OkavelAudioProcessorEditor> editor (this);
        buildmenu (hover).showMenuAsync (juce::PopupMenu::Options(), [editor] (int result) {
            // The host may have closed the window while the menu was open.
            if (editor != nullptr)
                editor->menuchosen (result);
        });
        return;
    }

    held = hover;
    if (held == togglecontrol)
    {
        const bool on = knobs[togglecontrol].value.load() > 0.5f;
        undo.beginNewTransaction();
        undo.setCurrentTransactionName (on ? "Turned Sidechain Monitoring off" : "Turned Sidechain Monitoring on");
        parameterof (togglecontrol)->setValueNotifyingHost (on ? 0.0f : 1.0f);
        recordchanges();
        undo.beginNewTransaction();
        return;
    }
    if (held < 0)
        return;

    initialvalue = knobs[(size_t) held].value.load();
    valueoffset = 0.0f;
    showreadout (held, 0);
    undo.beginNewTransaction();
    parameterof (held)->beginChangeGesture();
    audio_processor.programs().hold (parametertable[(size_t) held].pot);
    dragpos = event.getScreenPosition();
    event.source.enableUnboundedMouseMovement (true);
}

void OkavelAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (hover == -1)
        return;

    if (held >= 0 && held < controlcount && held != togglecontrol)
    {
        const int c = hover;
        if (c < 0 || c >= controlcount || c == togglecontrol)
            return;
        const auto offset = event.position - event.mouseDownPosition;
        const float d = (float) (std::nearbyint (offset.y) - std::nearbyint (offset.x));
        const bool fine = finemodifier (event.mods);
        float sensitivity = normalsensitivity;
        if (finemode && fine)
            sensitivity = finesensitivity;
        else if (finemode)
        {
            finemode = false;
            initialvalue = initialvalue + anchorcorrection * d;
        }
        else if (fine)
        {
            finemode = true;
            initialvalue = initialvalue - anchorcorrection * d;
            sensitivity = finesensitivity;
        }
        const float v = initialvalue - d * sensitivity;
        parameterof (c)->setValueNotifyingHost (v - valueoffset);
        valueoffset = (float) std::min (std::max ((double) valueoffset, (double) v - 1.1), (double) v + 0.1);
        return;
    }

    if (held == -3)
        hover = dpi >= 0.0f && hittest (event) == -3 ? -3 : -2;
}

void OkavelAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    if (dpi < 0.0f)
        return;
    const bool rightbutton = event.mods.isRightButtonDown();
    if (! rightbutton && hover >= 0 && hover < controlcount && hover != togglecontrol)
    {
        const auto& k = knobs[(size_t) hover];
        auto& undo = audio_processor.get_undo_manager();
        recordchanges();
        undo.setCurrentTransactionName ((k.value.load() - initialvalue >= 0.0f ? "Increased " : "Decreased ") + k.name);
        parameterof (hover)->endChangeGesture();
        undo.beginNewTransaction();
        // The value stays readable a moment after the release.
        if (readout == hover)
            readoutleft = readoutticks;
        event.source.enableUnboundedMouseMovement (false);
        juce::Desktop::setMousePosition (dragpos);
        return;
    }
    hover = hittest (event);
}

void OkavelAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    if (hover < 0 || hover == togglecontrol || hover >= controlcount)
        return;
    const auto& k = knobs[(size_t) hover];
    auto& undo = audio_processor.get_undo_manager();
    undo.setCurrentTransactionName ("Reset " + k.name);
    showreadout (hover, readoutticks);
    parameterof (hover)->setValueNotifyingHost (k.defaultvalue);
    recordchanges();
    undo.beginNewTransaction();
}

void OkavelAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (hover < 0 || hover == togglecontrol || hover >= controlcount)
        return;
    const float v = knobs[(size_t) hover].value.load() + wheel.deltaY * (finemodifier (event.mods) ? 0.03f : 0.2f);
    showreadout (hover, readoutticks);
    parameterof (hover)->setValueNotifyingHost (v);
}

// Pointer events, passed to the editor model in interface pixels; a drag hides the pointer
// and lets it run past the screen's edges, and puts it back where it was on the release.
#include "editor.h"

namespace
{
    bool finemodifier (const juce::ModifierKeys& m) { return m.isShiftDown() || m.isAltDown(); }
}

juce::Point<float> OkavelAudioProcessorEditor::interfacepoint (const juce::MouseEvent& event) const
{
    const float s = selected_scale();
    return { (float) event.getPosition().x / s, (float) event.getPosition().y / s };
}

void OkavelAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    // Before the first frame the window's scale is not known yet.
    if (! has_drawn())
        return model.pointerleft();
    const auto at = interfacepoint (event);
    model.pointermoved (at.x, at.y);
}

void OkavelAudioProcessorEditor::mouseExit (const juce::MouseEvent&) { model.pointerleft(); }

void OkavelAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! has_drawn())
        return;

    if (event.mods.isRightButtonDown())
    {
        const auto at = interfacepoint (event);
        juce::Component::SafePointer<OkavelAudioProcessorEditor> editor (this);
        buildmenu (model.rightpressed (at.x, at.y)).showMenuAsync (juce::PopupMenu::Options(), [editor] (int result) {
            // The host may have closed the window while the menu was open.
            if (editor != nullptr)
                editor->menuchosen (result);
        });
        return;
    }

    if (! model.leftpressed())
        return;
    dragpos = event.getScreenPosition();
    event.source.enableUnboundedMouseMovement (true);
}

void OkavelAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto offset = event.position - event.mouseDownPosition;
    const auto at = interfacepoint (event);
    model.dragged (offset.x, offset.y, finemodifier (event.mods), at.x, at.y);
}

void OkavelAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    if (! has_drawn())
        return;
    const auto at = interfacepoint (event);
    if (! model.released (at.x, at.y, event.mods.isRightButtonDown()))
        return;
    event.source.enableUnboundedMouseMovement (false);
    juce::Desktop::setMousePosition (dragpos);
}

void OkavelAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent&) { model.doubleclicked(); }

void OkavelAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    model.wheeled (wheel.deltaY, finemodifier (event.mods));
}

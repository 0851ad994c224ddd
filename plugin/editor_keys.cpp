// Keys: undo and redo of the gestures the undo history recorded, once a click has given the
// editor the keyboard focus. Every other key goes on to whoever wants it, the host included.
#include "editor.h"

namespace
{
    bool letter (const juce::KeyPress& key, char c)
    {
        const int code = key.getKeyCode();
        return code == c || code == c - 'a' + 'A';
    }
}

bool OkavelAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // The command key (Ctrl here, Cmd on a Mac) alone or with Shift: Ctrl+Alt+Z and the
    // like belong to someone else.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    if (letter (key, 'z'))
        return undoorredo (mods.isShiftDown());
    if (letter (key, 'y') && ! mods.isShiftDown())
        return undoorredo (true);
    return false;
}

bool OkavelAudioProcessorEditor::undoorredo (bool redo)
{
    // Mid-drag the open gesture is the current transaction: undoing under it would tear it.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return false;
    auto& undo = audio_processor.get_undo_manager();
    // Changes the parameter tree has not yet written into the history belong to the last
    // gesture; without this they would land after the undo, as a change of their own.
    recordchanges();
    // A key with nothing to undo or redo is left to the host.
    return redo ? undo.redo() : undo.undo();
}

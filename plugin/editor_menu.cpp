// The right-click menu the model describes, shown as a JUCE popup menu, and its choices
// carried out on the processor.
#include "editor.h"

namespace
{
    // Submenus recurse, so entries may nest; an item's id is what menuchosen later receives as its
    // result.
    juce::PopupMenu popup (const std::vector<menuentry>& entries)
    {
        juce::PopupMenu menu;
        for (const auto& entry : entries)
        {
            if (entry.type == menuentry::kind::separator)
                menu.addSeparator();
            else if (entry.type == menuentry::kind::submenu)
                menu.addSubMenu (entry.text, popup (entry.entries));
            else
                menu.addItem (entry.id, entry.text, entry.enabled, entry.ticked);
        }
        return menu;
    }
}

juce::PopupMenu OkavelAudioProcessorEditor::buildmenu (controlindex target)
{
    size_t selected = 0;
    const auto scales = get_ui_scales (&selected);
    // Tells the model whether the clipboard holds a preset now; pastepreset reads the clipboard
    // again when it runs. The ',' must match the separator in copypreset and pastepreset.
    const bool pasteable = audio_processor.is_valid_preset_string (juce::SystemClipboard::getTextFromClipboard(), ',');
    auto menu = popup (model.menu (target, scales, selected, pasteable));
    menu.setLookAndFeel (&lookandfeel);
    return menu;
}

// JUCE reports a menu dismissed without a choice as 0, and that reaches the model too.
void OkavelAudioProcessorEditor::menuchosen (int result) { model.menuchosen (result, get_ui_scales()); }

void OkavelAudioProcessorEditor::copypreset()
{
    juce::SystemClipboard::copyTextToClipboard (audio_processor.get_preset (audio_processor.programs().current(), ','));
}

void OkavelAudioProcessorEditor::pastepreset()
{
    audio_processor.set_preset (juce::SystemClipboard::getTextFromClipboard(), audio_processor.programs().current(), ',', false);
}

// The index is not checked here, so it must lie within factorypresets().
void OkavelAudioProcessorEditor::loadpreset (size_t index) { audio_processor.loadfactorypreset (factorypresets()[index]); }

void OkavelAudioProcessorEditor::choosescale (size_t index, float scale)
{
    // The processor takes the factor and the framework the list position, so both must name the
    // same entry of get_ui_scales().
    audio_processor.set_ui_scale ((double) scale);
    select_ui_scale (index);
}

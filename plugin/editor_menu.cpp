// The right-click menu: copy and paste the current program as preset text, choose the
// interface scale, and read the help text of whatever was under the pointer.
#include "editor.h"

namespace
{
    constexpr int copyitem = 1;
    constexpr int pasteitem = 2;
    constexpr int firstscaleitem = 21;
    constexpr int helpitem = -1;
}

juce::PopupMenu OkavelAudioProcessorEditor::buildmenu (int target)
{
    juce::PopupMenu menu, scales;
    size_t selected = 0;
    const auto list = get_ui_scales (&selected);
    for (size_t i = 0; i < list.size(); ++i)
        scales.addItem (firstscaleitem + (int) i, juce::String ((int) std::round (list[i] * 100.0f)) + "%", true, i == selected);

    menu.setLookAndFeel (&lookandfeel);
    menu.addItem (copyitem, "'Copy preset");
    const bool pasteable = audio_processor.is_valid_preset_string (juce::SystemClipboard::getTextFromClipboard(), ',');
    menu.addItem (pasteitem, "'Paste preset", pasteable);
    menu.addSeparator();
    menu.addSubMenu ("'Scale", scales);

    juce::String help;
    if (target >= 0 && target < knobcount)
        help = knobs[(size_t) target].description;
    else if (target == -3)
        help = lookandfeel.add_line_breaks ("Trust the process!");
    if (help.isNotEmpty())
    {
        menu.addSeparator();
        menu.addItem (helpitem, "'" + help, false);
    }
    return menu;
}

void OkavelAudioProcessorEditor::menuchosen (int result)
{
    const int program = audio_processor.programs().current();
    if (result <= 0)
        return;
    if (result >= firstscaleitem)
    {
        // The index refers to the list as it was when the menu opened: out of range means
        // the list has been rebuilt since, and the choice is dropped.
        const auto list = get_ui_scales();
        const auto index = (size_t) (result - firstscaleitem);
        if (index >= list.size())
            return;
        audio_processor.set_ui_scale ((double) list[index]);
        select_ui_scale (index);
        return;
    }
    if (result == copyitem)
        juce::SystemClipboard::copyTextToClipboard (audio_processor.get_preset (program, ','));
    else if (result == pasteitem)
        audio_processor.set_preset (juce::SystemClipboard::getTextFromClipboard(), program, ',', false);
}

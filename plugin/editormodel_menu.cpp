// The right-click menu: copy and paste the current program as preset text, load a factory
// preset, choose the interface scale, and read the help text of whatever was under the pointer.
#include <cmath>

#include "editormodel.h"
#include "factorypresets.h"

std::vector<menuentry> editormodel::menu (controlindex target, const std::vector<float>& scales, size_t selected, bool pasteable) const
{
    menuentry scalemenu { menuentry::kind::submenu, 0, "'Scale" };
    for (size_t i = 0; i < scales.size(); ++i)
        scalemenu.entries.push_back ({ menuentry::kind::item, menuitems::firstscale + (int) i,
                                       juce::String ((int) std::round (scales[i] * 100.0f)) + "%", true, i == selected });

    std::vector<menuentry> entries;
    entries.push_back ({ menuentry::kind::item, menuitems::copy, "'Copy preset" });
    entries.push_back ({ menuentry::kind::item, menuitems::paste, "'Paste preset", pasteable });
    entries.push_back (presetmenu());
    entries.push_back ({ menuentry::kind::separator });
    entries.push_back (std::move (scalemenu));

    juce::String help;
    if (iscontrol (target))
        help = descriptions[(size_t) target];
    else if (target == pointertarget::emblem)
        help = wrapped ("Trust the process!");
    if (help.isNotEmpty())
    {
        entries.push_back ({ menuentry::kind::separator });
        entries.push_back ({ menuentry::kind::item, menuitems::help, "'" + help, false });
    }
    return entries;
}

menuentry editormodel::presetmenu()
{
    menuentry presets { menuentry::kind::submenu, 0, "'Presets" };
    const auto& library = factorypresets();
    for (size_t i = 0; i < library.size(); ++i)
        presets.entries.push_back ({ menuentry::kind::item, menuitems::firstpreset + (int) i, "'" + library[i].name });
    return presets;
}

void editormodel::choosepreset (size_t index)
{
    const auto& library = factorypresets();
    if (index >= library.size())
        return;
    // One undoable step, named as the other edits are.
    actions.begintransaction();
    actions.loadpreset (index);
    actions.recordchanges();
    actions.nametransaction ("Loaded preset " + library[index].name);
}

void editormodel::menuchosen (int result, const std::vector<float>& scalesnow)
{
    if (result <= 0)
        return;
    if (result >= menuitems::firstpreset)
    {
        choosepreset ((size_t) (result - menuitems::firstpreset));
        return;
    }
    if (result >= menuitems::firstscale)
    {
        // The index refers to the list as it was when the menu opened: out of range means
        // the list has been rebuilt since, and the choice is dropped.
        const auto index = (size_t) (result - menuitems::firstscale);
        if (index < scalesnow.size())
            actions.choosescale (index, scalesnow[index]);
        return;
    }
    if (result == menuitems::copy)
        actions.copypreset();
    else if (result == menuitems::paste)
        actions.pastepreset();
}

// Pointer arithmetic: dragging with a fine mode and an overshoot margin, the Monitor switch,
// double-click reset and the wheel; a control without a label shows its value while it is
// adjusted. Every edit goes out as a parameter change, so the host hears about it and the
// controls follow through valuechanged.
#include "editormodel.h"

#include <algorithm>
#include <cmath>

#include "valuelabels.h"

namespace
{
    constexpr float normalsensitivity = 0.005f;
    constexpr float finesensitivity = 0.0005f;
    // Switching fine mode mid-drag moves the anchor so that the value carries on from where it is.
    constexpr float anchorcorrection = 0.0045f;
    // How far past either end of the range the overshoot is remembered.
    constexpr double overshootmargin = 0.1;
    constexpr float wheelstep = 0.2f;
    constexpr float finewheelstep = 0.03f;
}

editormodel::editormodel (editoractions& a, const values& initial, textwrapper w) : actions (a), wrap (std::move (w))
{
    // The loop has to fill every value before relabel reads them. Relabel ends by calling
    // framewanted, so the actions object must be ready for calls while the model is still being
    // constructed.
    for (const controlindex i : allcontrols)
    {
        controlvalues[(size_t) i] = initial[(size_t) i];
        descriptions[(size_t) i] = wrapped (controlfacts (i).help);
    }
    relabel();
}

// An empty wrapper is allowed and leaves the text as it is.
juce::String editormodel::wrapped (const juce::String& text) const { return wrap ? wrap (text) : text; }

controlindex editormodel::hittest (float x, float y)
{
    // The emblem's box lies inside the title panel's, so it is tested only once the panel is hit.
    if (editorlayout::titlepanel.contains (x, y))
        return editorlayout::emblem.contains (x, y) ? pointertarget::emblem : pointertarget::titlepanel;
    constexpr auto reach = (float) (editorlayout::discradius * editorlayout::discradius);
    for (const controlindex i : allcontrols)
    {
        const auto centre = editorlayout::controlcentre (i);
        const float dx = (float) centre.x - x, dy = (float) centre.y - y;
        // Comparing squares avoids a root, and the rim counts as inside: 20 across and 21 down
        // gives 400 + 441 = 841, exactly 29 squared.
        if (dx * dx + dy * dy <= reach)
            return i;
    }
    return pointertarget::nothing;
}

void editormodel::pointermoved (float x, float y) { hovered = hittest (x, y); }

void editormodel::pointerleft() { hovered = pointertarget::nothing; }

void editormodel::toggle()
{
    const bool on = value (togglecontrol) > 0.5f;
    actions.begintransaction();
    actions.nametransaction (on ? "Turned Sidechain Monitoring off" : "Turned Sidechain Monitoring on");
    actions.setvalue (togglecontrol, on ? 0.0f : 1.0f);
    // The change must be recorded before the next transaction opens, or it would land in that one
    // and miss its name.
    actions.recordchanges();
    actions.begintransaction();
}

bool editormodel::leftpressed()
{
    held = hovered;
    if (held == togglecontrol)
    {
        toggle();
        return false;
    }
    // Negative targets begin no drag, but held keeps them because dragged looks for the emblem
    // there.
    if ((int) held < 0)
        return false;
    initialvalue = value (held);
    valueoffset = 0.0f;
    // Zero ticks means no countdown: the readout stays until released gives it a time to live.
    showreadout (held, 0);
    actions.begintransaction();
    actions.begingesture (held);
    actions.holdpot (potof (held));
    return true;
}

controlindex editormodel::rightpressed (float x, float y)
{
    hovered = hittest (x, y);
    return hovered;
}

void editormodel::dragged (float dx, float dy, bool fine, float x, float y)
{
    if (hovered == pointertarget::nothing)
        return;

    if (adjustable (held))
    {
        const controlindex c = hovered;
        if (! adjustable (c))
            return;
        // The offsets count from the press, since the value is always worked out from
        // initialvalue. With y pointing down, moving up or right makes d negative and raises the
        // value; 200 pixels cover the full range at normal sensitivity.
        const float d = std::nearbyint (dy) - std::nearbyint (dx);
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
            // The correction is the difference between the two sensitivities. From 0.5 with d at
            // 40, the normal value is 0.3; the anchor moves to 0.32, and 0.32 - 40 * 0.0005 is 0.3
            // again, so nothing jumps.
            initialvalue = initialvalue - anchorcorrection * d;
            sensitivity = finesensitivity;
        }
        const float v = initialvalue - d * sensitivity;
        actions.setvalue (c, v - valueoffset);
        // The offset stays 0 while v is between -0.1 and 1.1. At v = 1.3 it becomes 0.2, so on the
        // way back the value sent drops below 1 as soon as v passes 1.2: at most 0.1 of overshoot
        // has to be undone. The new offset takes effect from the next drag event.
        valueoffset = (float) std::min (std::max ((double) valueoffset, (double) v - (1.0 + overshootmargin)), (double) v + overshootmargin);
        return;
    }

    // A press that began on the emblem moves only between these two targets, both of which sort
    // below nothing, so tick keeps the panel lit wherever the pointer goes.
    if (held == pointertarget::emblem)
        hovered = hittest (x, y) == pointertarget::emblem ? pointertarget::emblem : pointertarget::titlepanel;
}

bool editormodel::released (float x, float y, bool rightbutton)
{
    if (! rightbutton && adjustable (hovered))
    {
        // Recording comes first so that the drag's last changes belong to the transaction named
        // here, before begintransaction opens a fresh one.
        actions.recordchanges();
        const auto& name = controlfacts (hovered).editorname;
        actions.nametransaction ((value (hovered) - initialvalue >= 0.0f ? "Increased " : "Decreased ") + juce::String (name));
        actions.endgesture (hovered);
        actions.begintransaction();
        // The value stays readable a moment after the release.
        if (readout == hovered)
            readoutleft = readoutticks;
        return true;
    }
    hovered = hittest (x, y);
    return false;
}

void editormodel::doubleclicked()
{
    if (! adjustable (hovered))
        return;
    const auto& row = controlfacts (hovered);
    actions.nametransaction ("Reset " + juce::String (row.editorname));
    // Shown before the value is set, so that valuechanged already finds this control in readout
    // and reports that a label shows it.
    showreadout (hovered, readoutticks);
    actions.setvalue (hovered, row.defaultvalue);
    actions.recordchanges();
    actions.begintransaction();
}

void editormodel::wheeled (float deltay, bool fine)
{
    if (! adjustable (hovered))
        return;
    // A deltay of 0.5 moves the value by 0.1, or by 0.015 in fine mode.
    const float v = value (hovered) + deltay * (fine ? finewheelstep : wheelstep);
    showreadout (hovered, readoutticks);
    actions.setvalue (hovered, v);
}

void editormodel::tick()
{
    // The title panel lights up while the pointer is over it, and fades back when it leaves.
    const float target = hovered < pointertarget::nothing ? 1.0f : 0.0f;
    const float now = fade.load();
    if (now != target)
    {
        constexpr float step = 1.0f / (float) fadeticks;
        // The clamp makes the last step land exactly on 0 or 1, which the exact comparison above
        // needs to stop asking for frames.
        fade = juce::jlimit (0.0f, 1.0f, now + (target > now ? step : -step));
        actions.framewanted();
    }
    // The flag is cleared before the rebuild, so a request that arrives during it is served by the
    // next tick.
    if (stale.exchange (false))
        relabel();
    stepreadout();
}

bool editormodel::valuechanged (controlindex control, float v)
{
    if (! iscontrol (control))
        return false;
    // Only the number is stored here, since this may run off the message thread; the labels are
    // left to relabel. An implementation of framewanted must accept calls from such threads too.
    controlvalues[(size_t) control] = v;
    actions.framewanted();
    return labelled (control) || control == readout;
}

void editormodel::relabel()
{
    // The texts are built outside the lock, so the render thread waits only for the swaps.
    // Controls with nothing to show keep an empty string, which clears their old label.
    std::array<juce::String, controlcount> texts;
    for (const controlindex i : allcontrols)
    {
        const float v = value (i);
        if (labelled (i))
            texts[(size_t) i] = valuelabel (i, v);
        else if (i == readout)
            texts[(size_t) i] = readoutlabel (i, v);
    }
    {
        const std::lock_guard<std::mutex> lock (labelmutex);
        for (const controlindex i : allcontrols)
            labels[(size_t) i].swapWith (texts[(size_t) i]);
    }
    actions.framewanted();
}

juce::String editormodel::label (controlindex control) const
{
    const std::lock_guard<std::mutex> lock (labelmutex);
    return labels[(size_t) control];
}

void editormodel::copylabels (labeltexts& texts) const
{
    const std::lock_guard<std::mutex> lock (labelmutex);
    // Each buffer holds 16 bytes including the terminator; longer text is cut to fit.
    for (int k = 0; k < controlcount; ++k)
        labels[(size_t) k].copyToUTF8 (texts[(size_t) k].data(), texts[(size_t) k].size());
}

void editormodel::showreadout (controlindex control, int ticks)
{
    if (labelled (control) || ! iscontrol (control) || controlfacts (control).isswitch())
        return;
    // Set even when the control is already shown, so each wheel step restarts the countdown.
    readoutleft = ticks;
    if (readout != control)
    {
        readout = control;
        relabel();
    }
}

void editormodel::stepreadout()
{
    // A readout held by a drag has no ticks counted; it goes with the release.
    if (readout == noreadout || readoutleft <= 0 || --readoutleft > 0)
        return;
    // Reached on the thirtieth tick after a count of 30; clearing readout first makes relabel
    // blank the control's text.
    readout = noreadout;
    relabel();
}

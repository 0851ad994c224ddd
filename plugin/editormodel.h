#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

#include "editoractions.h"
#include "editorlayout.h"
#include "editormenu.h"
#include "parameters.h"

// What lies under the pointer besides a control (0 and up).
namespace pointertarget
{
    constexpr controlindex nothing = notacontrol;
    constexpr controlindex titlepanel { -2 };
    constexpr controlindex emblem { -3 };
}

// The editor without a window: what the pointer is over and what a press, drag, wheel step or
// double click does to the parameters; the hover fade, the value labels and the readout of an
// unlabelled control; the context menu's contents and choices. Positions are interface pixels,
// drag offsets the pointer's own pixels. Every edit goes out through `editoractions`.
//
// Threads: everything runs on the message thread except valuechanged (any thread, the host's
// automation included) and the render thread's readers value, hoverfade and copylabels.
class editormodel
{
public:
    static constexpr int controlcount = parametercount;
    static constexpr controlindex togglecontrol = monitorcontrol;
    static constexpr int labelledcontrols = labelledcontrolcount();
    // Ticks a value readout stays after a wheel step, a reset or a release (about a second).
    static constexpr int readoutticks = 30;
    // Ticks the hover fade takes from one end to the other.
    static constexpr int fadeticks = 10;

    using values = std::array<float, controlcount>;
    // Turns a help text into the lines the menu shows it in.
    using textwrapper = std::function<juce::String (const juce::String&)>;

    editormodel (editoractions& actions, const values& initial, textwrapper wrap = {});

    // The target under an interface point: a control, or one of pointertarget.
    static controlindex hittest (float x, float y);

    void pointermoved (float x, float y);
    void pointerleft();
    // A left press where the last move left the pointer: true when it began a drag.
    bool leftpressed();
    // A right press: the target whose menu opens.
    controlindex rightpressed (float x, float y);
    void dragged (float dx, float dy, bool fine, float x, float y);
    // True when the release ended a drag (the window then gives the pointer back).
    bool released (float x, float y, bool rightbutton);
    void doubleclicked();
    void wheeled (float deltay, bool fine);
    // The message thread's timer: the hover fade, labels changed elsewhere and the readout.
    void tick();

    // A parameter's new value, from any thread. True when a label shows it.
    bool valuechanged (controlindex control, float value);
    // Rebuilds the labels (message thread); labelsstale asks the next tick to.
    void relabel();
    void labelsstale() { stale = true; }

    std::vector<menuentry> menu (controlindex target, const std::vector<float>& scales, size_t selected, bool pasteable) const;
    void menuchosen (int result, const std::vector<float>& scalesnow);

    controlindex hover() const { return hovered; }
    float value (controlindex control) const { return controlvalues[(size_t) control].load(); }
    float hoverfade() const { return fade.load(); }
    juce::String label (controlindex control) const;
    using labeltexts = std::array<std::array<char, 16>, controlcount>;
    void copylabels (labeltexts& texts) const;

private:
    static bool adjustable (controlindex control) { return iscontrol (control) && control != togglecontrol; }
    static bool labelled (controlindex control) { return (int) control < labelledcontrols; }
    void showreadout (controlindex control, int ticks);
    void stepreadout();
    void toggle();
    juce::String wrapped (const juce::String& text) const;
    static menuentry presetmenu();
    void choosepreset (size_t index);

    editoractions& actions;
    textwrapper wrap;
    // The controls' help texts, wrapped once when the editor opens.
    std::array<juce::String, controlcount> descriptions;
    // Written by whichever thread reports a parameter change, read by the render thread.
    std::array<std::atomic<float>, controlcount> controlvalues;
    std::atomic<float> fade { 0.0f };
    std::atomic<bool> stale { false };
    // The text drawn on each control, empty for none: written on the message thread and read
    // by the render thread, both under labelmutex.
    std::array<juce::String, controlcount> labels;
    mutable std::mutex labelmutex;

    controlindex hovered = pointertarget::nothing;
    controlindex held {};
    float initialvalue = 0.0f;
    bool finemode = false;
    // How far the value asked for went past the range: coming back, the value moves again
    // only once the pointer has undone the overshoot (up to a margin).
    float valueoffset = 0.0f;
    // The control without a label of its own that shows its value while it is adjusted, or
    // none; and the ticks left before a readout that no drag holds goes.
    static constexpr controlindex noreadout = notacontrol;
    controlindex readout = noreadout;
    int readoutleft = 0;

    friend struct okaveleditortestview;
};

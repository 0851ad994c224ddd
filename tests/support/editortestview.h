#pragma once

#include "plugin/editor.h"

// The framework's part of the view below: the fields dovetail_gui keeps private.
struct dovetail_gui_testview
{
    // The framework's scale list, replaced whole as a rebuild would.
    static void setscales (dovetail_gui& g, std::vector<float> scales, size_t selected)
    {
        const std::lock_guard<std::mutex> lock (g.scalesmutex);
        g.ui_scales = std::move (scales);
        g.ui_scale_index = selected;
    }
    static size_t scaleindex (const dovetail_gui& g)
    {
        size_t selected = 0;
        g.get_ui_scales (&selected);
        return selected;
    }
    static float bannerscroll (const dovetail_gui& g) { return g.banner_scroll.load(); }
    static float banneroffset (const dovetail_gui& g) { return g.banner_offset.load(); }
    static float dpi (const dovetail_gui& g) { return g.dpi.load(); }
    static size_t listenedcount (const dovetail_gui& g) { return g.listened_ids.size(); }
    static const std::vector<juce::String>& listened (const dovetail_gui& g) { return g.listened_ids; }
    static juce::OpenGLContext& context (dovetail_gui& g) { return g.context; }
};

// The one window tests have into the editor's private state: its model's, the window's and
// the framework's; what a test must see or set that no pointer, key or host can.
struct okaveleditortestview : dovetail_gui_testview
{
    static editormodel& model (OkavelAudioProcessorEditor& e) { return e.model; }
    static const editormodel& model (const OkavelAudioProcessorEditor& e) { return e.model; }

    static void sethover (editormodel& m, controlindex target) { m.hovered = target; }
    // Fine mode outlives a drag (the next drag's first step leaves it): a case starts without.
    static void resetfinemode (editormodel& m) { m.finemode = false; }
    static controlindex held (const editormodel& m) { return m.held; }

    static void sethover (OkavelAudioProcessorEditor& e, controlindex target) { sethover (e.model, target); }
    static void resetfinemode (OkavelAudioProcessorEditor& e) { resetfinemode (e.model); }

    static juce::PopupMenu buildmenu (OkavelAudioProcessorEditor& e, controlindex target) { return e.buildmenu (target); }
    static void menuchosen (OkavelAudioProcessorEditor& e, int result) { e.menuchosen (result); }
    static std::atomic<float>& vis (OkavelAudioProcessorEditor& e) { return e.vis; }
    static int visbufferwidth (OkavelAudioProcessorEditor& e) { return e.visbuffer.getWidth(); }
};

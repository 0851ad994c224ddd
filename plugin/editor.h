#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "../framework/dovetail_gui.h"
#include "looknfeel.h"
#include "processor.h"

// One on-screen control: a rotary knob or the Monitor switch.
struct knob
{
    int x = 0;
    int y = 0;
    // Written by whichever thread reports a parameter change, read by the render thread.
    std::atomic<float> value { 0.5f };
    // The text drawn on the control, empty for none. Written on the message thread and read
    // by the render thread, both under `labelmutex`.
    juce::String label;
    juce::String id;
    juce::String name;
    juce::String description;
    float defaultvalue = 0.0f;
};

// The plug-in's window: a 322 x 408 interface drawn entirely by OpenGL shaders over a
// region mask, operated by its own pointer handlers and a right-click menu.
class OkavelAudioProcessorEditor : public juce::AudioProcessorEditor, public dovetail_gui
{
public:
    explicit OkavelAudioProcessorEditor (OkavelAudioProcessor& processor);
    ~OkavelAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics&) override {}
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void recalclabels();

    // What lies under an interface point: a control 0..7, -1 nothing, -2 title panel, -3 emblem.
    int hittest (float px, float py) const;
    // The menu a right click builds, before it is shown (for the given pointer target).
    juce::PopupMenu buildmenu (int target);
    void menuchosen (int result);

    static constexpr int controlcount = (int) parametertable.size();
    static constexpr int togglecontrol = monitorcontrol;
    static constexpr int labelledcontrols = labelledcontrolcount();
    // Frames the level history needs after the level last changed until every column holds
    // it: each frame carries a level about 5 % nearer the strip's start, so the oldest column
    // takes up to 78 frames at any scale (worked out column by column, rounding either way).
    static constexpr int historyframes = 90;
    // Below this the level draws exactly as zero: far under half a step of an 8-bit channel,
    // and under the figure's lowest fragment. The figure's bottom edge lies 4.8e-8 above the
    // level's zero (0.0318627 is just under 13 / 408), and at some scales (150 %, 250 %) a
    // fragment's centre falls on that very edge.
    static constexpr float visfloor = 1e-8f;
    // Ticks a value readout stays after a wheel step or a reset (about a second).
    static constexpr int readoutticks = 30;

    std::array<knob, controlcount> knobs;
    int knobcount = 0;
    OkavelAudioProcessor& audio_processor;
    std::atomic<float> vis { 0.0f };
    juce::OpenGLFrameBuffer visbuffer;
    std::shared_ptr<juce::OpenGLShaderProgram> visshader;
    std::atomic<float> hoverfade { 0.0f };
    juce::OpenGLTexture basetexture;
    std::shared_ptr<juce::OpenGLShaderProgram> baseshader;
    int hover = -1;
    int held = 0;
    float initialvalue = 0.0f;
    bool finemode = false;
    float valueoffset = 0.0f;
    juce::Point<int> dragpos;
    std::shared_ptr<juce::OpenGLShaderProgram> knobshader;
    std::shared_ptr<juce::OpenGLShaderProgram> toggleshader;
    juce::OpenGLTexture labeltexture;
    char labelchars[22] = "0123456789kHzOffmsdB-";
    std::shared_ptr<juce::OpenGLShaderProgram> labelshader;
    // The previous frame's level history: the history pass reads it while writing visbuffer.
    juce::OpenGLFrameBuffer vishistory;
    // Guards the label strings between the message thread and the render thread.
    std::mutex labelmutex;
    // Set when a parameter of a labelled control changed off the message thread; the next
    // timer tick rebuilds the labels there (nothing allocates on the thread that reported it).
    std::atomic<bool> labelsstale { false };
    // The control without a label of its own that shows its value while it is adjusted, or
    // -1; and the ticks left before a readout that no drag holds goes (message thread).
    int readout = -1;
    int readoutleft = 0;
    // Frames the level history still needs to take in the current level (message thread).
    int historyleft = historyframes;
    LookNFeel lookandfeel;

private:
    void fillcontrols();
    int hittest (const juce::MouseEvent& event) const;
    juce::RangedAudioParameter* parameterof (int control) const;
    void recordchanges();
    void showreadout (int control, int ticks);
    void stepreadout();
    bool undoorredo (bool redo);
    void drawlevelhistory();
    void drawbase();
    using labeltexts = std::array<std::array<char, 16>, controlcount>;
    void drawpointers (const labeltexts& texts);
    void drawtoggle();
    void drawlabels (const labeltexts& texts);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkavelAudioProcessorEditor)
};

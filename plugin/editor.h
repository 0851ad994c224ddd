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
    // Written on the message thread and read by the render thread, both under `labelmutex`.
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
    LookNFeel lookandfeel;

private:
    void fillcontrols();
    int hittest (const juce::MouseEvent& event) const;
    juce::RangedAudioParameter* parameterof (int control) const;
    void recordchanges();
    void drawlevelhistory();
    void drawbase();
    void drawpointers();
    void drawtoggle();
    void drawlabels();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkavelAudioProcessorEditor)
};

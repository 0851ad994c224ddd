#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "../framework/dovetail_gui.h"
#include "editormodel.h"
#include "looknfeel.h"
#include "processor.h"

// The plug-in's window: a 322 x 408 interface drawn entirely by OpenGL shaders over a
// region mask. It turns JUCE's pointer, key and timer events into calls on the editor model,
// the model's edits into parameter and undo calls, and the model's state into a frame.
class OkavelAudioProcessorEditor : public juce::AudioProcessorEditor, public dovetail_gui, private editoractions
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

    // Frames the level history needs after the level last changed until every column holds
    // it: each frame carries a level about 5 % nearer the strip's start, so the oldest column
    // takes up to 78 frames at any scale (worked out column by column, rounding either way).
    static constexpr int historyframes = 90;
    // Below this the level draws exactly as zero: far under half a step of an 8-bit channel,
    // and under the figure's lowest fragment. The figure's bottom edge lies 4.8e-8 above the
    // level's zero (0.0318627 is just under 13 / 408), and at some scales (150 %, 250 %) a
    // fragment's centre falls on that very edge.
    static constexpr float visfloor = 1e-8f;

private:
    editormodel::values startvalues() const;
    juce::Point<float> interfacepoint (const juce::MouseEvent& event) const;
    juce::PopupMenu buildmenu (controlindex target);
    void menuchosen (int result);
    bool undoorredo (bool redo);

    // editoractions: the model's edits, passed on to the processor.
    juce::RangedAudioParameter* parameterof (controlindex control) const;
    void setvalue (controlindex control, float normalised) override;
    void begingesture (controlindex control) override;
    void endgesture (controlindex control) override;
    void holdpot (potindex pot) override;
    void begintransaction() override;
    void nametransaction (const juce::String& name) override;
    void recordchanges() override;
    void copypreset() override;
    void pastepreset() override;
    void loadpreset (size_t index) override;
    void choosescale (size_t index, float scale) override;
    void framewanted() override;

    void drawlevelhistory();
    void drawbase();
    void drawpointers (const editormodel::labeltexts& texts);
    void drawtoggle();
    void drawlabels (const editormodel::labeltexts& texts);

    OkavelAudioProcessor& audio_processor;
    LookNFeel lookandfeel;
    editormodel model;
    // Where a drag took the pointer from: it goes back there on the release.
    juce::Point<int> dragpos;

    std::atomic<float> vis { 0.0f };
    // Frames the level history still needs to take in the current level (message thread).
    int historyleft = historyframes;
    juce::OpenGLFrameBuffer visbuffer;
    // The previous frame's level history: the history pass reads it while writing visbuffer.
    juce::OpenGLFrameBuffer vishistory;
    std::shared_ptr<juce::OpenGLShaderProgram> visshader;
    juce::OpenGLTexture basetexture;
    std::shared_ptr<juce::OpenGLShaderProgram> baseshader;
    std::shared_ptr<juce::OpenGLShaderProgram> knobshader;
    std::shared_ptr<juce::OpenGLShaderProgram> toggleshader;
    juce::OpenGLTexture labeltexture;
    std::shared_ptr<juce::OpenGLShaderProgram> labelshader;

    friend struct okaveleditortestview;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkavelAudioProcessorEditor)
};

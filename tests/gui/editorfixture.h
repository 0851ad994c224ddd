#pragma once

#include <gtest/gtest.h>

#include "guisupport.h"
#include "plugin/editor.h"
#include "tests/support/editortestview.h"
#include "tests/support/harness.h"

// Frames that drew the interface anew; the others only moved the notice strip.
inline juce::uint64 interfaceframes (const dovetail_gui& gui) { return gui.frames_drawn() - gui.strip_frames_drawn(); }

// A processor and its editor at interface scale 1, on screen, with the first frames drawn.
struct editorfixture : ::testing::Test
{
    // The real editor, with each frame read back after it is drawn.
    struct capturingeditor : OkavelAudioProcessorEditor
    {
        explicit capturingeditor (OkavelAudioProcessor& p) : OkavelAudioProcessorEditor (p) {}
        // The render thread draws while the message thread runs: it stops before the capture
        // it writes into goes.
        ~capturingeditor() override { gl_context().detach(); }
        void renderOpenGL() override
        {
            OkavelAudioProcessorEditor::renderOpenGL();
            capture.grab (gl_context(), *this);
        }
        // What the pointer's presses did, for a failure to tell a press that never arrived
        // from one that arrived elsewhere.
        void mouseDown (const juce::MouseEvent& event) override
        {
            presses.push_back (event.getPosition());
            OkavelAudioProcessorEditor::mouseDown (event);
        }
        void mouseDrag (const juce::MouseEvent& event) override
        {
            drags << event.getPosition().toString() << " (" << event.getScreenPosition().toString() << "); ";
            OkavelAudioProcessorEditor::mouseDrag (event);
        }
        void mouseUp (const juce::MouseEvent& event) override
        {
            drags << "up at " << event.getPosition().toString() << "; ";
            OkavelAudioProcessorEditor::mouseUp (event);
            ++releases;
        }
        juce::String pressesseen() const
        {
            juce::String text;
            for (const auto& at : presses)
                text << "(" << at.toString() << ") ";
            return "presses at: " + text + "drags: " + drags + "; releases " + juce::String (releases) + "; hover "
                   + juce::String ((int) okaveleditortestview::model (*this).hover()) + "; juce's buttons "
                   + juce::String (juce::ModifierKeys::currentModifiers.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers)
                   + ", the server's "
                   + juce::String (juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
        }
        guisupport::framecapture capture;
        std::vector<juce::Point<int>> presses;
        int releases = 0;
        juce::String drags;
    };

    void SetUp() override
    {
        // Must precede construction, where the editor takes its size from the stored scale.
        processor.set_ui_scale (1.0);
        editor = std::make_unique<capturingeditor> (processor);
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (guisupport::waitfor ([this] { return editor->capture.frames.load() >= 3; })) << "no frames drawn";
        // Counted in physical pixels: a rendering scale of 2 would give 644 and misplace the
        // pixels tests check.
        ASSERT_EQ (editor->capture.width, 322);
    }

    // The editor refers to the processor, so it goes first.
    void TearDown() override { editor.reset(); }

    OkavelAudioProcessor processor;
    std::unique_ptr<capturingeditor> editor;
};

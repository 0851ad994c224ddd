#pragma once

#include <gtest/gtest.h>

#include "guisupport.h"
#include "plugin/editor.h"
#include "tests/support/harness.h"

// A processor and its editor at interface scale 1, on screen, with the first frames drawn.
struct editorfixture : ::testing::Test
{
    // The real editor, with each frame read back after it is drawn.
    struct capturingeditor : OkavelAudioProcessorEditor
    {
        explicit capturingeditor (OkavelAudioProcessor& p) : OkavelAudioProcessorEditor (p) {}
        void renderOpenGL() override
        {
            OkavelAudioProcessorEditor::renderOpenGL();
            capture.grab (context, *this);
        }
        guisupport::framecapture capture;
    };

    void SetUp() override
    {
        processor.set_ui_scale (1.0);
        editor = std::make_unique<capturingeditor> (processor);
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (guisupport::waitfor ([this] { return editor->capture.frames.load() >= 3; })) << "no frames drawn";
        ASSERT_EQ (editor->capture.width, 322);
    }

    void TearDown() override { editor.reset(); }

    OkavelAudioProcessor processor;
    std::unique_ptr<capturingeditor> editor;
};

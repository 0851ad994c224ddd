// The render framework in a real window with a real OpenGL 3.2 core context: the frame's
// pixels are read back and checked at known places.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "framework/dovetail_gui.h"
#include "guisupport.h"
#include "plugin/looknfeel.h"
#include "tests/support/editortestview.h"
#include "tests/support/harness.h"

namespace
{
    const juce::Colour clearcolour (51, 102, 153);

    // The smallest editor on the framework: clears to a known colour, then the framework draws.
    struct testeditor : juce::AudioProcessorEditor, dovetail_gui
    {
        explicit testeditor (OkavelAudioProcessor& p) : juce::AudioProcessorEditor (p), dovetail_gui (p, *this)
        {
            dovetail_gui_setup setup;
            setup.width = 322;
            setup.height = 408;
            setup.default_scale = 1.0f;
            setup.ui_scale_step = 0.5f;
            setup.banner_png = BinaryData::notice_png;
            setup.banner_png_size = BinaryData::notice_pngSize;
            init (&look, setup);
        }
        ~testeditor() override { teardown(); }

        void paint (juce::Graphics&) override {}
        void newOpenGLContextCreated() override { draw_setup(); }
        void openGLContextClosing() override { draw_close(); }
        void parameterChanged (const juce::String&, float) override {}
        // Like an editor whose picture moves on every tick, unless told to keep still.
        void timerCallback() override
        {
            if (animating)
                request_frame();
            update();
        }

        void renderOpenGL() override
        {
            using namespace juce::gl;
            if (draw_begin())
            {
                glClearColor (clearcolour.getFloatRed(), clearcolour.getFloatGreen(), clearcolour.getFloatBlue(), 1.0f);
                glClear (GL_COLOR_BUFFER_BIT);
            }
            draw_end();
            capture.grab (gl_context(), *this);
        }

        LookNFeel look;
        guisupport::framecapture capture;
        bool animating = true;
    };

    using guisupport::waitfor;

    // Forgets the stored interface scale (other tests in this process store theirs).
    void forgetstoredscale()
    {
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Okavel").deleteRecursively();
    }

    TEST (RenderFramework, WindowStripAndLog)
    {
        forgetstoredscale();
        OkavelAudioProcessor p;
        EXPECT_EQ (p.get_ui_scale(), -1.0);
        p.debug ("A");
        auto editor = std::make_unique<testeditor> (p);
        EXPECT_EQ (p.get_ui_scale(), 1.0) << "the default scale is stored";
        EXPECT_EQ (editor->getWidth(), 322);
        EXPECT_EQ (editor->getHeight(), 429);
        EXPECT_FLOAT_EQ (okaveleditortestview::banneroffset (*editor), 21.0f / 429.0f);

        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3; })) << "no frames drawn";
        EXPECT_GT (okaveleditortestview::dpi (*editor), 0.0f);
        EXPECT_EQ (editor->get_ui_scales(), (std::vector<float> { 1.0f, 1.5f, 2.0f, 2.5f })) << "1920 x 1080 display";
        EXPECT_EQ (okaveleditortestview::scaleindex (*editor), 0u);
        ASSERT_EQ (editor->capture.width, 322);

        // Above the strip and away from the log: the editor's own drawing.
        EXPECT_EQ (editor->capture.pixel (200, 200), clearcolour);
        EXPECT_EQ (editor->capture.pixel (300, 30), clearcolour);

        // The strip: the bottom 21 rows are opaque grey levels of the notice, mostly black.
        int bright = 0, dark = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 322; ++x)
            {
                const auto c = editor->capture.pixel (x, y);
                EXPECT_EQ (c.getRed(), c.getGreen());
                EXPECT_EQ (c.getGreen(), c.getBlue());
                (c.getRed() > 200 ? bright : dark) += c.getRed() > 200 || c.getRed() < 20 ? 1 : 0;
            }
        EXPECT_GT (bright, 100);
        EXPECT_GT (dark, bright);

        // The log's last line: cells from 1 % of the width, bottom 1 % above the strip.
        // Its cells are white glyph pixels over half-transparent black.
        const int celltop = 429 - (int) std::ceil (0.99 * (1.0 - 21.0 / 429.0) * 429.0) + 16 - 1; // GL rows
        const juce::Colour shaded (25, 51, 76);
        int white = 0, shade = 0;
        for (int y = celltop - 14; y < celltop; ++y)
            for (int x = 5; x < 3 + 8 * 9; ++x)
            {
                const auto c = editor->capture.pixel (x, y);
                if (c == juce::Colours::white)
                    ++white;
                else if (std::abs (c.getRed() - shaded.getRed()) <= 1 && std::abs (c.getGreen() - shaded.getGreen()) <= 1
                         && std::abs (c.getBlue() - shaded.getBlue()) <= 1)
                    ++shade;
                else
                    ADD_FAILURE() << "unexpected colour " << c.toString() << " at " << x << "," << y;
            }
        EXPECT_GT (white, 20);
        EXPECT_GT (shade, 200);
        EXPECT_EQ (editor->capture.pixel (3 + 8 * 20, celltop - 8), clearcolour) << "no cell past the line's end";

        editor->capture.save ("framework-window.png");

        // The strip scrolls with the frames of a moving picture.
        const auto before = editor->capture.rows (21);
        const int frame = editor->capture.frames.load();
        ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() > frame + 20; }));
        EXPECT_NE (editor->capture.rows (21), before);
        EXPECT_GT (okaveleditortestview::bannerscroll (*editor), 0.0f);

        // Choosing 1.5 resizes the window on the next tick.
        editor->select_ui_scale (1);
        ASSERT_TRUE (waitfor ([&] { return editor->getWidth() == 483; }));
        EXPECT_EQ (editor->getHeight(), (int) std::floor (1.5 * 429));
        editor->select_ui_scale (99); // from a list rebuilt meanwhile: ignored
        EXPECT_EQ (okaveleditortestview::scaleindex (*editor), 1u);

        editor.reset();
    }

    // Closing the window releases the context; a new editor on the same processor draws again.
    TEST (RenderFramework, ReopensAfterTheContextWentAway)
    {
        OkavelAudioProcessor p;
        for (int round = 0; round < 5; ++round)
        {
            auto editor = std::make_unique<testeditor> (p);
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 2; })) << "round " << round;
        }
    }
}

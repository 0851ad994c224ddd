// The render framework in a real window with a real OpenGL 3.2 core context: the frame's
// pixels are read back and checked at known places.
#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "framework/dovetail_gui.h"
#include "plugin/looknfeel.h"
#include "tests/support/harness.h"

namespace
{
    const juce::Colour clearcolour (51, 102, 153);

    // The smallest editor on the framework: clears to a known colour, then the framework draws.
    struct testeditor : juce::AudioProcessorEditor, dovetail_gui
    {
        explicit testeditor (OkavelAudioProcessor& p) : juce::AudioProcessorEditor (p), dovetail_gui (p, *this)
        {
            width = 322;
            height = 408;
            default_scale = 1.0f;
            ui_scale_step = 0.5f;
            init (&look);
        }
        ~testeditor() override { teardown(); }

        void paint (juce::Graphics&) override {}
        void newOpenGLContextCreated() override { draw_setup(); }
        void openGLContextClosing() override { draw_close(); }
        void parameterChanged (const juce::String&, float) override {}
        void timerCallback() override { update(); }

        void renderOpenGL() override
        {
            using namespace juce::gl;
            draw_begin();
            glClearColor (clearcolour.getFloatRed(), clearcolour.getFloatGreen(), clearcolour.getFloatBlue(), 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            draw_end();

            const auto scale = context.getRenderingScale();
            const int w = juce::roundToInt (getWidth() * scale), h = juce::roundToInt (getHeight() * scale);
            std::vector<juce::uint8> pixels ((size_t) (w * h * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            const std::lock_guard<std::mutex> lock (capturemutex);
            captured = std::move (pixels);
            capturedwidth = w;
            capturedheight = h;
            ++frames;
        }

        // Pixel at x from the left and y from the BOTTOM of the window (GL's orientation).
        juce::Colour pixel (int x, int y)
        {
            const std::lock_guard<std::mutex> lock (capturemutex);
            const auto* p = captured.data() + ((size_t) y * (size_t) capturedwidth + (size_t) x) * 4;
            return juce::Colour (p[0], p[1], p[2]);
        }

        // The frame as an image, top row first, for a person to look at.
        juce::Image image()
        {
            const std::lock_guard<std::mutex> lock (capturemutex);
            juce::Image picture (juce::Image::RGB, capturedwidth, capturedheight, false);
            for (int y = 0; y < capturedheight; ++y)
                for (int x = 0; x < capturedwidth; ++x)
                {
                    const auto* p = captured.data() + ((size_t) (capturedheight - 1 - y) * (size_t) capturedwidth + (size_t) x) * 4;
                    picture.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
                }
            return picture;
        }

        std::vector<juce::uint8> striprows()
        {
            const std::lock_guard<std::mutex> lock (capturemutex);
            return { captured.begin(), captured.begin() + capturedwidth * 21 * 4 };
        }

        LookNFeel look;
        std::mutex capturemutex;
        std::vector<juce::uint8> captured;
        int capturedwidth = 0, capturedheight = 0;
        std::atomic<int> frames { 0 };
    };

    bool waitfor (const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return condition();
    }

    TEST (RenderFramework, WindowStripAndLog)
    {
        OkavelAudioProcessor p;
        EXPECT_EQ (p.ui_scale, -1.0);
        p.debug ("A");
        auto editor = std::make_unique<testeditor> (p);
        EXPECT_EQ (p.ui_scale, 1.0) << "the default scale is stored";
        EXPECT_EQ (editor->getWidth(), 322);
        EXPECT_EQ (editor->getHeight(), 429);
        EXPECT_FLOAT_EQ (editor->banner_offset.load(), 21.0f / 429.0f);

        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (waitfor ([&] { return editor->frames.load() >= 3; })) << "no frames drawn";
        EXPECT_GT (editor->dpi, 0.0f);
        EXPECT_EQ (editor->get_ui_scales(), (std::vector<float> { 1.0f, 1.5f, 2.0f, 2.5f })) << "1920 x 1080 display";
        EXPECT_EQ (editor->ui_scale_index, 0u);
        ASSERT_EQ (editor->capturedwidth, 322);

        // Above the strip and away from the log: the editor's own drawing.
        EXPECT_EQ (editor->pixel (200, 200), clearcolour);
        EXPECT_EQ (editor->pixel (300, 30), clearcolour);

        // The strip: the bottom 21 rows are opaque grey levels of the notice, mostly black.
        int bright = 0, dark = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 322; ++x)
            {
                const auto c = editor->pixel (x, y);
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
                const auto c = editor->pixel (x, y);
                if (c == juce::Colours::white) ++white;
                else if (std::abs (c.getRed() - shaded.getRed()) <= 1 && std::abs (c.getGreen() - shaded.getGreen()) <= 1
                         && std::abs (c.getBlue() - shaded.getBlue()) <= 1) ++shade;
                else ADD_FAILURE() << "unexpected colour " << c.toString() << " at " << x << "," << y;
            }
        EXPECT_GT (white, 20);
        EXPECT_GT (shade, 200);
        EXPECT_EQ (editor->pixel (3 + 8 * 20, celltop - 8), clearcolour) << "no cell past the line's end";

        {
            juce::FileOutputStream out (juce::File::getCurrentWorkingDirectory().getChildFile ("framework-window.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (editor->image(), out);
        }

        // The strip scrolls with the timer.
        const auto before = editor->striprows();
        const int frame = editor->frames.load();
        ASSERT_TRUE (waitfor ([&] { return editor->frames.load() > frame + 20; }));
        EXPECT_NE (editor->striprows(), before);
        EXPECT_GT (editor->banner_scroll.load(), 0.0f);

        // Choosing 1.5 resizes the window on the next tick.
        editor->select_ui_scale (1);
        ASSERT_TRUE (waitfor ([&] { return editor->getWidth() == 483; }));
        EXPECT_EQ (editor->getHeight(), (int) std::floor (1.5 * 429));
        editor->select_ui_scale (99); // from a list rebuilt meanwhile: ignored
        EXPECT_EQ (editor->ui_scale_index, 1u);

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
            ASSERT_TRUE (waitfor ([&] { return editor->frames.load() >= 2; })) << "round " << round;
        }
    }
}

/*
 * Draws the editor at scales 1, 1.5 and 2, first with the values it starts with and then with
 * changed parameters and display values, and saves six images such as still-1-150.png. The timer
 * is stopped and the banner's scroll fixed before each capture, so the picture holds still.
 */
#include <gtest/gtest.h>

#include "editorfixture.h"

namespace
{
    TEST (StillCaptures, AtEachScale)
    {
        for (const double scale : { 1.0, 1.5, 2.0 })
            for (int state = 0; state < 2; ++state)
            {
                OkavelAudioProcessor p;
                p.set_ui_scale (scale);
                auto editor = std::make_unique<editorfixture::capturingeditor> (p);
                editor->addToDesktop (0);
                editor->setVisible (true);
                // At scale 1.5 the captured width must be 483 before the test goes on.
                ASSERT_TRUE (guisupport::waitfor ([&] { return editor->capture.frames.load() >= 3 && editor->capture.width == (int) (322 * scale); }));
                guisupport::waitfor ([] { return false; }, 500);
                editor->stopTimer();
                editor->banner_scroll = 0.25f;
                if (state == 1)
                {
                    harness::set (p, "freq", 0.3f);
                    harness::set (p, "monitor", 1.0f);
                    harness::set (p, "lowpass", 0.7f);
                    editor->vis = 0.4f;
                    editor->hoverfade = 0.5f;
                }
                const int start = editor->capture.frames.load();
                // With the timer stopped, each poll has to request its own repaint; 90 further
                // frames leave those drawn with the old values behind.
                ASSERT_TRUE (guisupport::waitfor ([&] {
                    editor->context.triggerRepaint();
                    return editor->capture.frames.load() >= start + 90;
                }));
                editor->capture.save ("still-" + juce::String (state) + "-" + juce::String (juce::roundToInt (scale * 100)) + ".png");
            }
    }
}

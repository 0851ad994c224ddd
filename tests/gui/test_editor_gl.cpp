// The editor in a real window (Xvfb, Mesa's OpenGL): its frames read back and checked at
// known places, and its model following parameter changes and the processor's meter.
#include <thread>

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editorfixture.h"

namespace
{
    using guisupport::waitfor;
    using guisupport::waitframes;

    bool white (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; }
    bool black (juce::Colour c) { return c.getRed() < 16 && c.getGreen() < 16 && c.getBlue() < 16; }

    // The palette index of base.png at an interface pixel: 0 black, 1 red, 2 green, 3 blue, 4 magenta.
    int region (int x, int y)
    {
        static const auto image = juce::ImageCache::getFromMemory (BinaryData::base_png, BinaryData::base_pngSize);
        const auto c = image.getPixelAt (x, y);
        const bool r = c.getRed() > 127, g = c.getGreen() > 127, b = c.getBlue() > 127;
        return r && b ? 4 : r ? 1 : g ? 2 : b ? 3 : 0;
    }

    // Settles: a few timer ticks and frames so the window shows the latest values. The frames
    // are asked for here: an editor with nothing moving draws only once per change, and
    // whether it does is checked on its own (test_editor_frames.cpp).
    void settle (editorfixture::capturingeditor& e)
    {
        const int start = e.capture.frames.load();
        ASSERT_TRUE (waitfor ([&] {
            okaveleditortestview::context (e).triggerRepaint();
            return e.capture.frames.load() >= start + 4;
        }));
    }

    TEST_F (editorfixture, PointersFollowTheValues)
    {
        struct anglecase
        {
            float value;
            int onx, ony;   // a pixel on the pointer, 20 units from Frequency's centre (37, 46)
            int offx, offy; // straight up, where the pointer is not unless the value is 0.5
        };
        const anglecase cases[] = { { 0.5f, 36, 26, 22, 60 }, { 0.0f, 22, 60, 36, 26 }, { 1.0f, 51, 60, 36, 26 } };
        for (const auto& c : cases)
        {
            harness::set (processor, "freq", c.value);
            settle (*editor);
            EXPECT_TRUE (white (editor->capture.pixelfromtop (c.onx, c.ony))) << "value " << c.value;
            EXPECT_TRUE (black (editor->capture.pixelfromtop (c.offx, c.offy))) << "value " << c.value;
        }
        // Dry draws its pointer from the centre; Frequency leaves the centre free for its label.
        harness::set (processor, "dry", 0.5f);
        harness::set (processor, "freq", 0.5f);
        settle (*editor);
        EXPECT_TRUE (white (editor->capture.pixelfromtop (284, 246 - 6)));
        EXPECT_FALSE (white (editor->capture.pixelfromtop (36, 46 - 10)));
    }

    TEST_F (editorfixture, MonitorSwitchAndLabelGlyphs)
    {
        // (285, 166): red disc below the loudspeaker; (281, 146): the loudspeaker's cone.
        ASSERT_EQ (region (285, 166), 1);
        ASSERT_EQ (region (281, 146), 4);
        for (const bool on : { true, false })
        {
            harness::set (processor, "monitor", on ? 1.0f : 0.0f);
            settle (*editor);
            EXPECT_EQ (white (editor->capture.pixelfromtop (285, 166)), on);
            EXPECT_EQ (white (editor->capture.pixelfromtop (281, 146)), ! on);
        }

        // Frequency at 0.58 reads "51Hz": four cells from x = 37 - 16, rows 38..53. The first
        // cell holds exactly the glyph of "5" from the label strip.
        harness::set (processor, "freq", 0.58f);
        settle (*editor);
        const auto strip = juce::ImageCache::getFromMemory (BinaryData::txt_png, BinaryData::txt_pngSize);
        int lit = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool expected = strip.getPixelAt (8 * 5 + x, y).getBrightness() > 0.5f;
                lit += expected ? 1 : 0;
                EXPECT_EQ (white (editor->capture.pixelfromtop (21 + x, 38 + y)), expected) << x << "," << y;
            }
        EXPECT_GT (lit, 20);
    }

    TEST_F (editorfixture, FigureFillsToTheLevel)
    {
        // Keep the meter at 0.5: every tick takes the mean the audio thread left.
        auto feed = [this] (float level) {
            const int start = editor->capture.frames.load();
            return waitfor ([&] {
                processor.meter().set ({ level, 1 });
                return editor->capture.frames.load() > start + 6;
            });
        };
        ASSERT_TRUE (feed (0.5f));
        EXPECT_FLOAT_EQ (okaveleditortestview::vis (*editor).load(), 0.5f);
        // The level line sits at uv.y = 0.5: 13 + 191.5 base pixels above the bottom edge.
        for (const int y : { 300, 204, 202, 150 })
            ASSERT_EQ (region (110, y), 1) << y;
        EXPECT_TRUE (white (editor->capture.pixelfromtop (110, 300)));
        EXPECT_TRUE (white (editor->capture.pixelfromtop (110, 204)));
        EXPECT_FALSE (white (editor->capture.pixelfromtop (110, 202)));
        EXPECT_FALSE (white (editor->capture.pixelfromtop (110, 150)));
        // Discs glow with the level.
        const auto disc = editor->capture.pixelfromtop (300, 62);
        EXPECT_NEAR (disc.getRed(), 128, 2);

        // With nothing from the audio thread the meter decays by 0.9 per tick.
        processor.meter().set ({});
        const float before = okaveleditortestview::vis (*editor).load();
        editor->timerCallback();
        EXPECT_FLOAT_EQ (okaveleditortestview::vis (*editor).load(), before * 0.9f);
    }

    TEST_F (editorfixture, TitlePanelWipesInWhileHovered)
    {
        // The title lettering is magenta in base.png: count how much of it is lit.
        auto litfraction = [this] (int fromx, int tox) {
            int magenta = 0, lit = 0;
            for (int y = 146; y <= 190; ++y)
                for (int x = fromx; x <= tox; ++x)
                    if (region (x, y) == 4)
                    {
                        ++magenta;
                        lit += white (editor->capture.pixelfromtop (x, y)) ? 1 : 0;
                    }
            return magenta > 0 ? (float) lit / (float) magenta : -1.0f;
        };
        // The fade is driven by hand here: the timer would move it on between frames.
        editor->stopTimer();
        auto drawnow = [this] {
            const int start = editor->capture.frames.load();
            ASSERT_TRUE (waitfor ([&] {
                okaveleditortestview::context (*editor).triggerRepaint();
                return editor->capture.frames.load() >= start + 2;
            }));
        };
        drawnow();
        EXPECT_EQ (litfraction (136, 206), 0.0f);

        okaveleditortestview::sethover (*editor, pointertarget::titlepanel);
        for (int tick = 1; tick <= 10; ++tick)
        {
            editor->timerCallback();
            EXPECT_EQ (okaveleditortestview::model (*editor).hoverfade() == 1.0f, tick == 10) << tick;
        }
        drawnow();
        EXPECT_EQ (litfraction (136, 206), 1.0f);

        okaveleditortestview::sethover (*editor, pointertarget::nothing);
        for (int tick = 1; tick <= 5; ++tick)
            editor->timerCallback();
        EXPECT_FLOAT_EQ (okaveleditortestview::model (*editor).hoverfade(), 0.5f);
        drawnow();
        // At 0.5 the wipe has uncovered the lettering left of x = 171.5.
        EXPECT_EQ (litfraction (136, 170), 1.0f);
        EXPECT_EQ (litfraction (173, 206), 0.0f);
        for (int tick = 1; tick <= 5; ++tick)
            editor->timerCallback();
        EXPECT_EQ (okaveleditortestview::model (*editor).hoverfade(), 0.0f);
        editor->timerCallback();
        EXPECT_EQ (okaveleditortestview::model (*editor).hoverfade(), 0.0f) << "stays at its target";
    }

    TEST_F (editorfixture, ModelFollowsParameterChanges)
    {
        EXPECT_EQ (editormodel::controlcount, 8);
        EXPECT_EQ (okaveleditortestview::listenedcount (*editor), 8u);
        const char* ids[] = { "freq", "threshold", "attack", "release", "lowpass", "monitor", "dry", "wet" };
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (okaveleditortestview::listened (*editor)[(size_t) i], juce::String (ids[i]));
            EXPECT_EQ (editorlayout::controlcentre (controlindex { i }).x, i < 4 ? 37 : 285);
            EXPECT_EQ (editorlayout::controlcentre (controlindex { i }).y, 46 + 100 * (i % 4));
        }
        EXPECT_STREQ (parametertable[5].editorname, "Monitor Sidechain");
        EXPECT_FLOAT_EQ (parametertable[2].defaultvalue, 0.17f);

        // Default labels, then a change from the message thread rebuilds them at once.
        const char* defaults[] = { "51Hz", "-71dB", "94ms", "289ms", "100Hz" };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (okaveleditortestview::model (*editor).label (controlindex { i }), juce::String (defaults[i]));
        harness::set (processor, "lowpass", 0.6f);
        EXPECT_EQ (okaveleditortestview::model (*editor).label (controlindex { 4 }), "2402Hz");
        harness::set (processor, "wet", 0.3f);
        EXPECT_FLOAT_EQ (okaveleditortestview::model (*editor).value (controlindex { 7 }), 0.3f);
        harness::set (processor, "monitor", 1.0f);
        EXPECT_EQ (okaveleditortestview::model (*editor).value (controlindex { 5 }), 1.0f);

        // A host automating from another thread: the value at once, the label by the next tick.
        std::thread automation ([this] { harness::set (processor, "freq", 1.0f); });
        automation.join();
        EXPECT_FLOAT_EQ (okaveleditortestview::model (*editor).value (controlindex { 0 }), 1.0f);
        editor->timerCallback();
        EXPECT_EQ (okaveleditortestview::model (*editor).label (controlindex { 0 }), "100Hz");
    }

    // A stored scale the editor cannot use opens it at the default, which is stored over the
    // bad value; a usable scale too large for the 1920 x 1080 display opens it at the largest
    // that fits. Either way the editor draws and offers its scale list.
    TEST (EditorScales, OpensAtAScaleTheDisplayCanShow)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Okavel/Okavel.settings");
        const std::pair<const char*, float> cases[] = {
            { "0", 1.0f }, { "-2", 1.0f }, { "nan", 1.0f }, { "1e30", 1.0f }, { "abc", 1.0f }, { "8", 2.5f },
        };
        for (const auto& [text, scale] : cases)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"UIScale\" val=\"" + juce::String (text)
                                  + "\"/>\n</PROPERTIES>\n");
            {
                OkavelAudioProcessor p;
                auto editor = std::make_unique<editorfixture::capturingeditor> (p);
                EXPECT_EQ (editor->getWidth(), (int) (322 * scale)) << "stored " << text;
                EXPECT_EQ (editor->getHeight(), (int) std::floor (scale * 429)) << "stored " << text;
                editor->addToDesktop (0);
                editor->setVisible (true);
                ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3; })) << "stored " << text;
                EXPECT_EQ (editor->capture.width, (int) (322 * scale)) << "stored " << text;
                EXPECT_EQ (editor->get_ui_scales(), (std::vector<float> { 1.0f, 1.5f, 2.0f, 2.5f })) << "stored " << text;
            }
            OkavelAudioProcessor q;
            EXPECT_EQ (q.get_ui_scale(), scale == 1.0f ? 1.0 : juce::String (text).getDoubleValue()) << "stored " << text;
        }
        file.deleteFile();
    }

    // One screenshot per interface scale, kept for a person to look at; each opens at the
    // stored scale with the matching window size.
    TEST (EditorScales, OpensAtTheStoredScale)
    {
        for (const double scale : { 1.0, 1.5, 2.0 })
        {
            OkavelAudioProcessor p;
            p.set_ui_scale (scale);
            harness::set (p, "monitor", 1.0f);
            auto editor = std::make_unique<editorfixture::capturingeditor> (p);
            EXPECT_EQ (editor->getWidth(), (int) (322 * scale));
            EXPECT_EQ (editor->getHeight(), (int) std::floor (scale * 429));
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3; }));
            ASSERT_TRUE (waitframes (editor->capture, 3));
            EXPECT_EQ (editor->capture.width, (int) (322 * scale));
            EXPECT_EQ (okaveleditortestview::visbufferwidth (*editor), (int) (161 * scale));
            // The Monitor disc, switched on, is white at every scale.
            EXPECT_TRUE (white (editor->capture.pixelfromtop ((int) (285 * scale), (int) (166 * scale))));
            editor->capture.save ("editor-" + juce::String (juce::roundToInt (scale * 100)) + ".png");
        }
    }
}

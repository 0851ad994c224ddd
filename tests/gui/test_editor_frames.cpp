// The editor draws only when something on screen changes: an idle window draws nothing but
// the notice strip, one pixel at a time, each kind of change draws the interface anew, and
// a minimised window draws nothing and keeps its notice strip still until it shows again.
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "editorfixture.h"

namespace
{
    using guisupport::waitfor;

    bool white (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; }

    struct frames : editorfixture
    {
        // No frame drew the interface for this long (about fifteen timer ticks).
        bool quiet (int milliseconds = 500)
        {
            const auto start = interfaceframes (*editor);
            waitfor ([] { return false; }, milliseconds);
            return interfaceframes (*editor) == start;
        }
        // Waits until the editor stops drawing: the opening frames, the level history and a
        // decaying meter take a few seconds.
        bool becomesidle()
        {
            const auto end = juce::Time::getMillisecondCounter() + 15000;
            while (juce::Time::getMillisecondCounter() < end)
                if (quiet())
                    return true;
            return false;
        }
        bool drawsafter (juce::uint64 start)
        {
            return waitfor ([&] { return interfaceframes (*editor) > start; });
        }
    };

    TEST_F (frames, IdleWindowDrawsOnlyWhatChanges)
    {
        struct changecase
        {
            const char* what;
            std::function<void()> change;
            // Checks the first frame drawn after the change; empty where any frame will do.
            std::function<bool()> drawn;
        };
        const changecase cases[] = {
            { "a parameter change from the host", [this] { harness::set (processor, "freq", 0.0f); },
              // Frequency at 0 points down-left: a pixel on the pointer, 20 units from (37, 46).
              [this] { return white (editor->capture.pixelfromtop (22, 60)); } },
            { "automation from another thread", [this] { std::thread ([this] { harness::set (processor, "freq", 1.0f); }).join(); },
              [this] { return white (editor->capture.pixelfromtop (51, 60)); } },
            // Controls without a label: only their pointer or disc changes.
            { "a host's change of Dry", [this] { harness::set (processor, "dry", 0.5f); },
              [this] { return white (editor->capture.pixelfromtop (284, 240)); } },
            { "automation of the Monitor switch from another thread",
              [this] { std::thread ([this] { harness::set (processor, "monitor", 1.0f); }).join(); },
              [this] { return white (editor->capture.pixelfromtop (285, 166)); } },
            { "a level from the audio thread", [this] { processor.meter().set ({ 0.5f, 1 }); },
              // The figure fills to the level: white at (110, 204), as in the level test.
              [this] { return white (editor->capture.pixelfromtop (110, 300)); } },
            { "a message in the log", [this] { processor.debug ("M"); }, {} },
            { "the pointer over the title panel", [this] { okaveleditortestview::sethover (*editor, pointertarget::titlepanel); }, {} },
            { "the pointer leaving it", [this] { okaveleditortestview::sethover (*editor, pointertarget::nothing); }, {} },
            { "another interface scale", [this] { editor->select_ui_scale (1); }, [this] { return editor->capture.width == 483; } },
        };
        for (const auto& c : cases)
        {
            ASSERT_TRUE (becomesidle()) << "still drawing before " << c.what;
            const auto strip = editor->strip_frames_drawn();
            EXPECT_TRUE (quiet (1000)) << "idle before " << c.what;
            EXPECT_GT (editor->strip_frames_drawn(), strip) << "the strip moves on in an idle window";

            const auto start = interfaceframes (*editor);
            c.change();
            ASSERT_TRUE (drawsafter (start)) << "no frame for " << c.what;
            if (c.drawn)
            {
                EXPECT_TRUE (waitfor (c.drawn)) << "the frame after " << c.what << " does not show it";
            }
        }
        EXPECT_TRUE (becomesidle());
    }

    TEST_F (frames, MinimisedWindowDrawsNothingUntilShownAgain)
    {
        harness::set (processor, "freq", 0.5f);
        ASSERT_TRUE (becomesidle());
        editor->getPeer()->setMinimised (true);
        ASSERT_TRUE (waitfor ([this] { return ! editor->isShowing(); })) << "the window manager did not minimise the window";
        waitfor ([] { return false; }, 300);

        // Music plays and a host moves Frequency: nothing is drawn, and the strip keeps still.
        const auto start = editor->frames_drawn();
        const auto startinterface = interfaceframes (*editor);
        const float scroll = okaveleditortestview::bannerscroll (*editor);
        harness::set (processor, "freq", 0.0f);
        for (int k = 0; k < 50; ++k)
        {
            processor.meter().set ({ 0.3f + 0.01f * (float) k, 1 });
            waitfor ([] { return false; }, 20);
        }
        EXPECT_EQ (editor->frames_drawn(), start);
        EXPECT_EQ (okaveleditortestview::bannerscroll (*editor), scroll);

        // Shown again, it draws what changed meanwhile.
        editor->getPeer()->setMinimised (false);
        ASSERT_TRUE (waitfor ([this] { return editor->isShowing(); }));
        ASSERT_TRUE (drawsafter (startinterface));
        EXPECT_TRUE (waitfor ([this] { return white (editor->capture.pixelfromtop (22, 60)); }));
    }

    // An idle window moves its notice strip on by itself, one repetition (426 interface
    // pixels) in 2000 ticks, in frames that change nothing but the strip's rows: each of two
    // captures some seconds apart shows the other's strip shifted by the pixels it moved.
    TEST (EditorStrip, MovesWhileIdleAndNothingElseChanges)
    {
        for (const double scale : { 1.0, 2.0 })
        {
            OkavelAudioProcessor p;
            p.set_ui_scale (scale);
            auto editor = std::make_unique<editorfixture::capturingeditor> (p);
            editor->addToDesktop (0);
            editor->setVisible (true);
            const int width = (int) (322 * scale), strip = (int) (21 * scale), repeat = (int) (426 * scale);
            ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3 && editor->capture.width == width; }));
            // Idle: the opening frames and the level history are done.
            ASSERT_TRUE (waitfor ([&] {
                const auto start = interfaceframes (*editor);
                waitfor ([] { return false; }, 500);
                return interfaceframes (*editor) == start;
            }));

            // A capture with the strip's offset it was drawn at: taken between two frames, while
            // the next has not been asked for (the strip moves on a pixel every few ticks).
            struct capture
            {
                juce::Image image;
                int offset;
                juce::uint64 frames, interface;
            };
            auto take = [&] {
                const int frame = editor->capture.frames.load();
                EXPECT_TRUE (waitfor ([&] { return editor->capture.frames.load() > frame; }, 5000));
                const float scroll = okaveleditortestview::bannerscroll (*editor);
                return capture { editor->capture.image(), (int) std::floor (scroll * (float) repeat), editor->frames_drawn(),
                                 interfaceframes (*editor) };
            };
            const auto first = take();
            // Some seconds: 40 pixels at any scale, a twentieth of a repetition or more.
            ASSERT_TRUE (waitfor ([&] {
                const int now = (int) std::floor (okaveleditortestview::bannerscroll (*editor) * (float) repeat);
                return (now - first.offset + repeat) % repeat >= 40;
            }));
            const auto second = take();
            const int moved = (second.offset - first.offset + repeat) % repeat;

            EXPECT_EQ (second.interface, first.interface) << "scale " << scale << ": only the strip was drawn";
            EXPECT_LE (second.frames - first.frames, (juce::uint64) moved + 1) << "scale " << scale << ": no more frames than whole pixels moved";
            EXPECT_GE (second.frames - first.frames, (juce::uint64) moved / 4) << "scale " << scale;

            const int height = first.image.getHeight();
            int interfacedifferences = 0;
            for (int y = 0; y < height - strip; ++y)
                for (int x = 0; x < width; ++x)
                    interfacedifferences += first.image.getPixelAt (x, y) != second.image.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (interfacedifferences, 0) << "scale " << scale << ": the interface above the strip is as it was";

            // The shift that makes the first strip the second, searched over every shift: the
            // frames' offsets may each lag the scroll read beside them by a pixel.
            auto mismatches = [&] (int shift) {
                int n = 0;
                for (int y = height - strip; y < height; ++y)
                    for (int x = 0; x + shift < width; ++x)
                        n += std::abs (first.image.getPixelAt (x + shift, y).getRed() - second.image.getPixelAt (x, y).getRed()) > 2 ? 1 : 0;
                return n;
            };
            int best = 0;
            for (int shift = 1; shift < width / 2; ++shift)
                if (mismatches (shift) < mismatches (best))
                    best = shift;
            EXPECT_NEAR (best, moved, 2) << "scale " << scale << ": the strip moved " << best << " pixels, the scroll " << moved;
            EXPECT_EQ (mismatches (best), 0) << "scale " << scale;
            EXPECT_GT (mismatches (0), strip * 4) << "scale " << scale << ": the strip did move";
        }
    }

    // The meter's decay ends at exactly zero where the level already draws as zero: the
    // picture just above the floor is the picture at zero, at every scale on offer.
    TEST (EditorLevel, SettlesWhereItDrawsAsZero)
    {
        for (const double scale : { 1.0, 1.5, 2.0, 2.5 })
        {
            OkavelAudioProcessor p;
            p.set_ui_scale (scale);
            auto editor = std::make_unique<editorfixture::capturingeditor> (p);
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3 && editor->capture.width == (int) (322 * scale); }));
            editor->stopTimer();
            // The interface above the strip, once the level history holds nothing but `level`.
            auto pictureat = [&] (float level) {
                okaveleditortestview::vis (*editor) = level;
                const int start = editor->capture.frames.load();
                waitfor ([&] {
                    okaveleditortestview::context (*editor).triggerRepaint();
                    return editor->capture.frames.load() >= start + OkavelAudioProcessorEditor::historyframes;
                });
                const auto image = editor->capture.image();
                return image.getClippedImage ({ 0, 0, image.getWidth(), (int) (408 * scale) }).createCopy();
            };
            auto differences = [] (const juce::Image& a, const juce::Image& b) {
                int n = 0;
                for (int y = 0; y < a.getHeight(); ++y)
                    for (int x = 0; x < a.getWidth(); ++x)
                        n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
                return n;
            };
            const auto zero = pictureat (0.0f);
            EXPECT_EQ (differences (pictureat (OkavelAudioProcessorEditor::visfloor), zero), 0) << "scale " << scale;
            // A level a little higher does show: the comparison sees the figure's bottom row.
            EXPECT_GT (differences (pictureat (0.002f), zero), 0) << "scale " << scale;
        }

        OkavelAudioProcessor p;
        editorfixture::capturingeditor editor (p);
        editor.stopTimer();
        okaveleditortestview::vis (editor) = 1.0f;
        int ticks = 0;
        while (okaveleditortestview::vis (editor).load() > 0.0f && ticks < 1000)
        {
            const float before = okaveleditortestview::vis (editor).load();
            editor.timerCallback();
            ++ticks;
            if (okaveleditortestview::vis (editor).load() > 0.0f)
                EXPECT_FLOAT_EQ (okaveleditortestview::vis (editor).load(), before * 0.9f);
            else
                EXPECT_LT (before * 0.9f, OkavelAudioProcessorEditor::visfloor);
        }
        EXPECT_LT (ticks, 180) << "the decay settles within six seconds";
    }
}

// Keys and readouts in a real window: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y typed through the X
// server (xdotool) undo and redo gestures in the processor's undo history once a click has
// given the editor the focus; Dry and Wet show their value while they are adjusted and the
// window returns to the very same picture afterwards.
#include <cmath>
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editorfixture.h"
#include "plugin/valuelabels.h"

namespace
{
    using guisupport::run;
    using guisupport::waitfor;

    void pause (int milliseconds)
    {
        waitfor ([] { return false; }, milliseconds);
    }

    struct keys : editorfixture
    {
        juce::Point<int> screen (int x, int y) const { return editor->getScreenPosition() + juce::Point<int> (x, y); }

        // A real drag on a control with the system pointer: press, move up `pixels`, release.
        // It stays inside the window: JUCE warps the pointer back when a drag leaves what it
        // takes for the screen, and while the window manager restacks the window on the press
        // JUCE can briefly hold the window's position as the screen's corner.
        void realdrag (int number, int pixels)
        {
            const controlindex control { number };
            const auto at = screen (editorlayout::controlcentre (control).x, editorlayout::controlcentre (control).y);
            // From outside the window: a pointer already there (left by an earlier test) sends no move.
            run ({ "xdotool", "mousemove", "--sync", "0", "0" });
            run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y) });
            ASSERT_TRUE (waitfor ([&] { return okaveleditortestview::model (*editor).hover() == control; }))
                << "the pointer never reached control " << number << "; " << guisupport::pointerreport (*editor);
            const int released = editor->releases;
            {
                const guisupport::pressedbutton press;
                ASSERT_TRUE (waitfor ([&] { return processor.programs().held (potof (control)); })) << editor->pressesseen();
                for (int k = 1; k <= pixels / 5; ++k)
                    run ({ "xdotool", "mousemove", juce::String (at.x), juce::String (at.y - 5 * k) });
                pause (200);
            }
            // A loaded machine may deliver the release late.
            ASSERT_TRUE (waitfor ([&] { return editor->releases > released; }))
                << "the release never arrived; " << editor->pressesseen() << "; " << guisupport::pointerreport (*editor);
        }

        void type (const char* keystrokes)
        {
            run ({ "xdotool", "key", keystrokes });
            pause (200);
        }

        void SetUp() override
        {
            editorfixture::SetUp();
            ASSERT_TRUE (guisupport::settledonscreen (*editor));
        }
    };

    TEST_F (keys, UndoAndRedoGesturesFromTheKeyboard)
    {
        auto& undo = processor.get_undo_manager();
        harness::set (processor, "freq", 0.3f);
        harness::set (processor, "attack", 0.4f);
        processor.parameters().copyState();
        undo.clearUndoHistory();

        ASSERT_NO_FATAL_FAILURE (realdrag (0, 40));
        EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "a click gives the editor the focus";
        ASSERT_NO_FATAL_FAILURE (realdrag (2, 25));
        waitfor ([&] { return std::abs (harness::get (processor, "attack") - 0.525f) <= 1e-5f; });
        ASSERT_NEAR (harness::get (processor, "freq"), 0.5f, 1e-5);
        ASSERT_NEAR (harness::get (processor, "attack"), 0.525f, 1e-5);

        struct keycase
        {
            const char* keys;
            float freq, attack;
        };
        const keycase cases[] = {
            { "ctrl+z", 0.5f, 0.4f },         // the last gesture first
            { "ctrl+z", 0.3f, 0.4f },         //
            { "ctrl+z", 0.3f, 0.4f },         // nothing left to undo
            { "ctrl+shift+z", 0.5f, 0.4f },   // redo
            { "ctrl+y", 0.5f, 0.525f },       // redo, the other way
            { "ctrl+y", 0.5f, 0.525f },       // nothing left to redo
            { "ctrl+alt+z", 0.5f, 0.525f },   // not undo
            { "z", 0.5f, 0.525f },            // nor a bare letter
            { "ctrl+shift+y", 0.5f, 0.525f }, // nor this
            { "ctrl+z", 0.5f, 0.4f },         // and undo again
        };
        for (const auto& c : cases)
        {
            type (c.keys);
            // A loaded machine may deliver the key later than the pause: wait for the expected
            // values (a key that must change nothing finds them at once).
            waitfor ([&] {
                return std::abs (harness::get (processor, "freq") - c.freq) <= 1e-5f
                       && std::abs (harness::get (processor, "attack") - c.attack) <= 1e-5f;
            });
            EXPECT_NEAR (harness::get (processor, "freq"), c.freq, 1e-5) << c.keys;
            EXPECT_NEAR (harness::get (processor, "attack"), c.attack, 1e-5) << c.keys;
        }
        // The knobs and labels follow the undone values.
        EXPECT_NEAR (okaveleditortestview::model (*editor).value (controlindex { 2 }), 0.4f, 1e-5);
        EXPECT_EQ (okaveleditortestview::model (*editor).label (controlindex { 2 }), valuelabel (controlindex { 2 }, 0.4f));
    }

    // Keys the editor does not use, and undo keys with nothing to undo, are left for the host.
    TEST_F (keys, OtherKeysAreNotTaken)
    {
        processor.get_undo_manager().clearUndoHistory();
        const auto ctrl = juce::ModifierKeys::commandModifier;
        const juce::KeyPress others[] = {
            juce::KeyPress ('z', ctrl, 0),
            juce::KeyPress ('y', ctrl, 0),
            juce::KeyPress ('z', juce::ModifierKeys::shiftModifier | ctrl, 0),
            juce::KeyPress (' '),
            juce::KeyPress ('z'),
            juce::KeyPress ('s', ctrl, 0),
            juce::KeyPress (juce::KeyPress::spaceKey, ctrl, 0),
            juce::KeyPress ('z', ctrl | juce::ModifierKeys::altModifier, 0),
        };
        for (const auto& key : others)
            EXPECT_FALSE (editor->keyPressed (key)) << key.getTextDescription();
        harness::set (processor, "wet", 0.5f);
        processor.parameters().copyState();
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    }

    TEST_F (keys, DryAndWetReadableWhileAdjusted)
    {
        auto settle = [this] {
            const int start = editor->capture.frames.load();
            ASSERT_TRUE (waitfor ([&] {
                okaveleditortestview::context (*editor).triggerRepaint();
                return editor->capture.frames.load() >= start + 4;
            }));
        };
        // The interface above the notice strip, which moves on with the frames.
        auto interface = [this] {
            const auto image = editor->capture.image();
            return image.getClippedImage ({ 0, 0, 322, 408 }).createCopy();
        };
        auto same = [] (const juce::Image& a, const juce::Image& b) {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };
        // The glyph for a character in a cell whose top-left is (x, y): the label strip's cell.
        const auto strip = juce::ImageCache::getFromMemory (BinaryData::txt_png, BinaryData::txt_pngSize);
        auto showsglyph = [&] (int letter, int cx, int cy) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 7; ++x) // the cell's last column can meet the pointer
                {
                    const bool lit = strip.getPixelAt (8 * letter + x, y).getBrightness() > 0.5f;
                    const auto c = editor->capture.pixelfromtop (cx + x, cy + y);
                    if (lit != (c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240))
                        return false;
                }
            return true;
        };
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1) {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(),
                                     now, at, now, clicks, false);
        };
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

        struct readoutcase
        {
            const char* what;
            controlindex control;
            const char* text; // "-6dB" after the action, from 0.5
            std::function<void (juce::Point<float>)> start, finish;
        };
        const readoutcase cases[] = {
            { "a drag on Dry", controlindex { 6 }, "-6dB", [&] (juce::Point<float> at) { editor->mouseDown (event (at, left)); },
              [&] (juce::Point<float> at) { editor->mouseUp (event (at, left)); } },
            { "a wheel step on Wet", controlindex { 7 }, "-6dB",
              [&] (juce::Point<float> at) {
                  juce::MouseWheelDetails wheel {};
                  wheel.deltaY = 0.0001f;
                  editor->mouseWheelMove (event (at, {}), wheel);
              },
              {} },
        };
        for (const auto& c : cases)
        {
            harness::set (processor, "dry", 0.5f);
            harness::set (processor, "wet", 0.5f);
            settle();
            const auto before = interface();
            const juce::Point<float> at ((float) editorlayout::controlcentre (c.control).x, (float) editorlayout::controlcentre (c.control).y);
            editor->mouseMove (event (at, {}));
            c.start (at);
            settle();
            EXPECT_EQ (okaveleditortestview::model (*editor).label (c.control), juce::String (c.text)) << c.what;
            // "-6dB" centred on the disc: cells from x - 16, rows y - 8 .. y + 7; '6' is glyph 6.
            const int cx = editorlayout::controlcentre (c.control).x - 16, cy = editorlayout::controlcentre (c.control).y - 8;
            EXPECT_TRUE (showsglyph (20, cx, cy)) << c.what << ": '-'";
            EXPECT_TRUE (showsglyph (6, cx + 8, cy)) << c.what << ": '6'";
            EXPECT_TRUE (showsglyph (18, cx + 16, cy)) << c.what << ": 'd'";
            EXPECT_FALSE (same (before, interface())) << c.what;
            // The other controls keep their own labels.
            EXPECT_EQ (okaveleditortestview::model (*editor).label (controlindex { 13 - (int) c.control }), "") << c.what;
            if (c.finish)
            {
                pause (500);
                EXPECT_EQ (okaveleditortestview::model (*editor).label (c.control), juce::String (c.text)) << c.what << ": held while dragged";
                c.finish (at);
            }
            EXPECT_EQ (okaveleditortestview::model (*editor).label (c.control), juce::String (c.text)) << c.what << ": still there just after";
            ASSERT_TRUE (waitfor ([&] { return okaveleditortestview::model (*editor).label (c.control).isEmpty(); })) << c.what << ": never went";
            editor->mouseExit (event ({ 0, 0 }, {}));
            settle();
            EXPECT_TRUE (same (before, interface())) << c.what << ": the picture afterwards differs from the one before";
        }
    }
}

// Pointer handling and the context menu of the editor in a real window: the handlers fed
// with mouse events, then real pointer input sent to the X server with xdotool.
#include <cmath>
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "tests/support/dragcases.h"
#include "tests/support/hitcases.h"

namespace
{
    using guisupport::waitfor;

    // The modifier sets are named once here because JUCE events carry the held buttons in the same
    // flags as Shift and Alt: a drag with Shift needs both bits, while a plain move passes an
    // empty set.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys leftshift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys leftalt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // Calls the editor's mouse handlers directly, so each effect that a handler has at once can be
    // checked on the next line without waiting for the message loop. press() records where the
    // gesture began, and drag() and release() build their events relative to that point, so a
    // press must come first.
    struct pointer : editorfixture
    {
        // Both the event component and the originator are the fixture's editor, so positions are
        // in its own coordinates. The down point matters for drags and releases only; a move
        // leaves it at the origin. Event time and press time are the same instant, and the click
        // count is passed in rather than worked out from timing.
        juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down = {}, int clicks = 1)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(),
                                     now, down, now, clicks, false);
        }

        // Press on a control's centre (after a move there, as a real pointer does).
        void press (int control, juce::ModifierKeys mods = left)
        {
            // The centre comes from the same layout table that the picture test uses, so a moved
            // control takes its presses along.
            const auto centre = editorlayout::controlcentre (controlindex { control });
            start = { (float) centre.x, (float) centre.y };
            editor->mouseMove (event (start, {}));
            editor->mouseDown (event (start, mods, start));
        }
        // Drag to an offset (dx, dy) from the press.
        void drag (float dx, float dy, juce::ModifierKeys mods = left)
        {
            // The offset counts from the press, not from the previous drag: drag (0, -1) followed
            // by drag (0, -101) is a further 100 px up, not 101.
            editor->mouseDrag (event (start + juce::Point<float> (dx, dy), mods, start));
        }
        // By default the button comes up at the press point, wherever the last drag ended; pass
        // the offsets to let go elsewhere. The left button stays in the modifiers because JUCE
        // reports on mouse-up the button that was just let go.
        void release (float dx = 0, float dy = 0) { editor->mouseUp (event (start + juce::Point<float> (dx, dy), left, start)); }

        // The press point of the current gesture. Tests that press something other than a control
        // assign it themselves, and the double-click checks reuse it after press().
        juce::Point<float> start;
    };

    // Counts the gesture notifications of the parameter it is added to. The parameter keeps a
    // plain pointer to its listener and belongs to the fixture's processor, which outlives a local
    // counter, so each test must remove the counter before it goes out of scope.
    struct gesturecounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional yields one of the two counters itself, so the increment lands in begun
        // or ended. Separate counts show a gesture that starts but is not closed.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
        int begun = 0, ended = 0;
    };

    // The window hands the model the pointer's position in interface pixels: a move to a
    // whole-pixel point at a region's edge finds what the model finds there.
    TEST_F (pointer, HitTestAtTheRegionEdges)
    {
        for (const auto& c : edgehitcases)
        {
            // The case table also serves points between pixels; a case such as x = 36.5 differs
            // from its floor and is passed over.
            if (c.x != std::floor (c.x) || c.y != std::floor (c.y))
                continue;
            editor->mouseMove (event ({ c.x, c.y }, {}));
            EXPECT_EQ (okaveleditortestview::model (*editor).hover(), controlindex { c.target }) << c.x << "," << c.y;
        }
    }

    // The same drags as the model's unit test, through the window: Shift as the fine modifier, the
    // offset taken from the press, the value as the parameter keeps it.
    TEST_F (pointer, DragSequences)
    {
        for (const auto& c : dragcases())
        {
            // Fine mode is state in the editor that outlasts a drag, so it is cleared to keep one
            // case from altering the rate of the next.
            okaveleditortestview::resetfinemode (*editor);
            harness::set (processor, "release", c.from);
            press (3);
            for (const auto& s : c.steps)
            {
                // Each step chooses its own modifier, so Shift can go down or up in the middle of
                // a drag. The value is checked after each step, which catches a jump at the change
                // that a later step might cancel out.
                drag (s.dx, s.dy, s.fine ? leftshift : left);
                EXPECT_NEAR (harness::get (processor, "release"), s.expected, 1e-5) << c.what << " at " << s.dx << "," << s.dy;
            }
            // Ends the gesture before the next case sets the parameter to its own starting value.
            release();
        }
        // Alt is a fine modifier too.
        okaveleditortestview::resetfinemode (*editor);
        harness::set (processor, "wet", 0.0f);
        press (7);
        drag (0, -1, leftalt);
        drag (0, -101, leftalt);
        // The first pixel counts at the full 0.005 and the following 100 at a tenth of that: 0.005
        // + 100 x 0.0005 = 0.055. A tenth for all 101 pixels would give 0.0505, well outside the
        // tolerance.
        EXPECT_NEAR (harness::get (processor, "wet"), 0.055f, 1e-6);
        release();
    }

    TEST_F (pointer, DragNamesTheTransactionAndHoldsThePot)
    {
        gesturecounter gestures;
        processor.parameters().getParameter ("freq")->addListener (&gestures);
        struct namecase
        {
            float dy;
            const char* name;
        };
        // A negative dy is up on the screen and raises the value. Nothing resets the parameter
        // between the two cases, so the second starts from where the first left it.
        for (const auto& c : { namecase { -40, "Increased Frequency" }, namecase { 40, "Decreased Frequency" } })
        {
            press (0);
            // The hold begins with the press itself, before any movement has changed the value.
            EXPECT_TRUE (processor.programs().held (potfreq));
            drag (0, c.dy);
            release (0, c.dy);
            // Read after the release, when the drag is complete; the direction of the change
            // decides the wording.
            EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), c.name);
        }
        // One begin and one end for each of the two drags, however many moves a drag has.
        EXPECT_EQ (gestures.begun, 2);
        EXPECT_EQ (gestures.ended, 2);
        processor.parameters().getParameter ("freq")->removeListener (&gestures);
        EXPECT_FALSE (processor.programs().held (potthreshold));
    }

    TEST_F (pointer, ToggleDoubleClickAndWheel)
    {
        gesturecounter gestures;
        processor.parameters().getParameter ("monitor")->addListener (&gestures);
        press (5);
        // The switch turns on the press, so the value is checked before the release. The expected
        // 1 relies on the parameter starting at 0.
        EXPECT_EQ (harness::get (processor, "monitor"), 1.0f);
        EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), "Turned Sidechain Monitoring on");
        release();
        EXPECT_EQ (harness::get (processor, "monitor"), 1.0f) << "the release does nothing further";
        press (5);
        EXPECT_EQ (harness::get (processor, "monitor"), 0.0f);
        EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), "Turned Sidechain Monitoring off");
        editor->mouseDoubleClick (event (start, left, start, 2));
        EXPECT_EQ (harness::get (processor, "monitor"), 0.0f) << "double click on the switch resets nothing";
        // Both counts are zero or positive, so a sum of zero rules out a begin as well as an end.
        EXPECT_EQ (gestures.begun + gestures.ended, 0) << "no gesture for the switch";
        processor.parameters().getParameter ("monitor")->removeListener (&gestures);

        // Far from the 0.17 expected below, so that only a real reset can satisfy the check.
        harness::set (processor, "attack", 0.9f);
        press (2);
        release();
        editor->mouseDoubleClick (event (start, left, start, 2));
        EXPECT_FLOAT_EQ (harness::get (processor, "attack"), 0.17f);
        EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), "Reset Attack");

        struct wheelcase
        {
            juce::Point<float> at;
            juce::ModifierKeys mods;
            float expected;
        };
        // The fine row has the same wheel movement as the first: 0.5 x 0.03 = 0.015 instead of 0.5
        // x 0.2 = 0.1. The remaining rows expect the 0.2 that the loop sets.
        const wheelcase wheels[] = {
            { { 285, 346 }, {}, 0.3f },                                         // Wet: 0.2 + 0.5 x 0.2
            { { 285, 346 }, juce::ModifierKeys::shiftModifier, 0.2f + 0.015f }, // fine
            { { 285, 146 }, {}, 0.2f },                                         // the switch: nothing
            { { 160, 180 }, {}, 0.2f },                                         // title panel: nothing
            { { 160, 100 }, {}, 0.2f },                                         // empty space: nothing
        };
        // The empty braces zero the other members, so there is no sideways movement and no
        // reversed direction.
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.5f;
        for (const auto& w : wheels)
        {
            // Set anew for each row, otherwise the steps would add up from row to row.
            harness::set (processor, "wet", 0.2f);
            // The move comes first so that the editor knows what lies under the pointer when the
            // wheel turns.
            editor->mouseMove (event (w.at, {}));
            editor->mouseWheelMove (event (w.at, w.mods), wheel);
            EXPECT_NEAR (harness::get (processor, "wet"), w.expected, 1e-6) << w.at.toString();
        }
    }

    TEST_F (pointer, GateBeforeTheFirstFrameAndEmblemTracking)
    {
        {
            // An editor that has not drawn yet ignores the pointer.
            OkavelAudioProcessor other;
            // Declared after its processor and therefore destroyed before it, which the editor
            // needs since it refers to the processor.
            capturingeditor undrawn (other);
            // A negative dpi marks an editor without a first frame. If it had one already, the
            // checks below would prove nothing, so the test stops here.
            ASSERT_LT (okaveleditortestview::dpi (undrawn), 0.0f);
            undrawn.mouseMove (event ({ 37, 46 }, {}));
            EXPECT_EQ (okaveleditortestview::model (undrawn).hover(), pointertarget::nothing);
            // The ignored move left no hover, so one is planted by hand. If the press below were
            // taken, held would read 1; the 0 shows that it was turned away by the missing frame
            // and not for lack of a target.
            okaveleditortestview::sethover (undrawn, controlindex { 1 });
            undrawn.mouseDown (event ({ 37, 146 }, left, { 37, 146 }));
            EXPECT_EQ (okaveleditortestview::held (okaveleditortestview::model (undrawn)), controlindex { 0 }) << "presses are ignored";
            EXPECT_FALSE (other.programs().held (potthreshold));
        }

        // A press on the emblem keeps the title panel lit while the pointer wanders off.
        start = { 150, 220 };
        // press() only knows the centres of controls, so the emblem's press is spelled out, with
        // start set for the drags that follow.
        editor->mouseMove (event (start, {}));
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), pointertarget::emblem);
        editor->mouseDown (event (start, left, start));
        editor->mouseDrag (event ({ 37, 46 }, left, start));
        // The point (37, 46) is the centre of Frequency, yet hover does not become control 0:
        // during this press, leaving the emblem can only lead to the title panel.
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), pointertarget::titlepanel);
        editor->mouseDrag (event ({ 150, 200 }, left, start));
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), pointertarget::emblem);
        // The release lets go of the emblem and looks afresh at what is under the pointer. At
        // (160, 100) that is empty space, so the panel goes dark.
        editor->mouseUp (event ({ 160, 100 }, left, start));
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), pointertarget::nothing);
        // The x of 400 lies beyond the 322 px width of the interface, as when the pointer has left
        // the window.
        editor->mouseExit (event ({ 400, 100 }, {}));
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), pointertarget::nothing);
    }

    // The menu's items as (text, id, enabled, ticked), sub-menu items indented by "> ".
    juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;
        // The iterator stays on one level by default. Sub-menus are entered by the recursive call
        // below, which is what allows each level its own indent.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.add (indent + "---");
                continue;
            }
            // Only the exceptions are spelled out: an enabled, unticked item is just its text and
            // id. The entries that open a sub-menu show id 0.
            lines.add (indent + item.text + "|" + juce::String (item.itemID) + (item.isEnabled ? "" : "|disabled")
                       + (item.isTicked ? "|ticked" : ""));
            if (item.subMenu != nullptr)
                lines.addArray (describe (*item.subMenu, indent + "> "));
        }
        return lines;
    }

    TEST_F (pointer, MenuStructure)
    {
        // A fixed list makes the expected menu independent of the screen. The entry at index 2,
        // 1.0, is the ticked one, and ids run from 21, so it appears as 23.
        okaveleditortestview::setscales (*editor, { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f }, 2);
        juce::SystemClipboard::copyTextToClipboard ("just some prose");
        const juce::StringArray plain { "'Copy preset|1",
                                        "'Paste preset|2|disabled",
                                        "'Presets|0",
                                        "> 'Bass guitar|1001",
                                        "> 'Gentle full mix|1002",
                                        "> 'Live kick mic|1003",
                                        "> 'Long 808 tail|1004",
                                        "> 'Tight kick|1005",
                                        "---",
                                        "'Scale|0",
                                        "> 50%|21",
                                        "> 75%|22",
                                        "> 100%|23|ticked",
                                        "> 125%|24",
                                        "> 150%|25",
                                        "> 200%|26" };
        EXPECT_EQ (describe (okaveleditortestview::buildmenu (*editor, pointertarget::nothing)), plain);
        EXPECT_EQ (describe (okaveleditortestview::buildmenu (*editor, pointertarget::titlepanel)), plain);

        // Checks that help adds exactly two lines at the end, a separator and the text, and
        // returns the text.
        auto withhelp = [&] (controlindex target) {
            auto lines = describe (okaveleditortestview::buildmenu (*editor, target));
            EXPECT_EQ (lines.size(), plain.size() + 2);
            EXPECT_EQ (lines[lines.size() - 2], "---");
            return lines[lines.size() - 1];
        };
        // Line breaks are turned into spaces, so the check holds for the wording wherever it is
        // wrapped.
        EXPECT_EQ (withhelp (controlindex { 0 }).replace ("\n", " "), "'Frequency of the sub-oscillator|-1|disabled");
        const auto monitorhelp = withhelp (controlindex { 5 });
        EXPECT_EQ (monitorhelp.replace ("\n", " "), "'Listen to side-chain signal controlling the envelope follower|-1|disabled");
        EXPECT_TRUE (monitorhelp.contains ("\n")) << "wrapped over several lines";
        EXPECT_EQ (withhelp (pointertarget::emblem).replace ("\n", " "), "'Trust the process!|-1|disabled");

        // Paste is offered for preset text only.
        juce::SystemClipboard::copyTextToClipboard (processor.get_preset (0, ','));
        // Element 1 is the Paste line, the second of the menu; the rest was compared in full
        // above.
        EXPECT_TRUE (describe (okaveleditortestview::buildmenu (*editor, pointertarget::nothing))[1] == "'Paste preset|2");
        juce::SystemClipboard::copyTextToClipboard ({});
        EXPECT_TRUE (describe (okaveleditortestview::buildmenu (*editor, pointertarget::nothing))[1] == "'Paste preset|2|disabled");
    }

    TEST_F (pointer, MenuChoices)
    {
        // Copy, change, paste: the program comes back as the preset text reads.
        harness::set (processor, "wet", 0.58f);
        okaveleditortestview::menuchosen (*editor, 1);
        const auto copied = juce::SystemClipboard::getTextFromClipboard();
        EXPECT_EQ (copied, processor.get_preset (processor.programs().current(), ','));
        // Moves the value away from the copied one, so the next check passes only if the paste
        // brought 0.58 back.
        harness::set (processor, "wet", 0.9f);
        okaveleditortestview::menuchosen (*editor, 2);
        EXPECT_FLOAT_EQ (harness::get (processor, "wet"), 0.58f);
        // Invalid text leaves the program as it was, silently.
        juce::SystemClipboard::copyTextToClipboard ("not a preset");
        okaveleditortestview::menuchosen (*editor, 2);
        EXPECT_FLOAT_EQ (harness::get (processor, "wet"), 0.58f);
        EXPECT_EQ (processor.get_debug_text(), juce::String());

        // Scale: stored, selected, resized at the next tick; an index past a rebuilt list is dropped.
        okaveleditortestview::setscales (*editor, { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f }, 2);
        // Scale ids are 21 plus the index: 25 - 21 = 4, the entry 1.5.
        okaveleditortestview::menuchosen (*editor, 25);
        EXPECT_EQ (processor.get_ui_scale(), 1.5);
        EXPECT_EQ (okaveleditortestview::scaleindex (*editor), 4u);
        // The choice itself does not resize; the width follows on a timer tick, hence the wait.
        // 322 x 1.5 = 483.
        ASSERT_TRUE (waitfor ([this] { return editor->getWidth() == 483; }));
        // Id 61 stands for index 40 in a list of six, as a menu opened before the list shrank
        // could deliver.
        okaveleditortestview::menuchosen (*editor, 21 + 40);
        EXPECT_EQ (okaveleditortestview::scaleindex (*editor), 4u);
        EXPECT_EQ (processor.get_ui_scale(), 1.5);
        // JUCE reports 0 when a menu is dismissed without a choice, and -1 is the id of the
        // disabled help line. Neither may change anything.
        okaveleditortestview::menuchosen (*editor, 0);
        okaveleditortestview::menuchosen (*editor, -1);
        EXPECT_EQ (processor.get_ui_scale(), 1.5);
    }

    // Values the writer gives in exponent form (Wet at -90 dB, Attack a hair above 50 ms):
    // what Copy preset puts on the clipboard, Paste preset offers and takes back.
    TEST_F (pointer, CopiedPresetWithTinyValuesPastesBack)
    {
        harness::set (processor, "attack", 4.62231e-06f);
        harness::set (processor, "wet", 3.16e-05f);
        okaveleditortestview::menuchosen (*editor, 1);
        const auto copied = juce::SystemClipboard::getTextFromClipboard();
        // Makes sure that the text really holds exponents; otherwise the round trip below would
        // not exercise them.
        EXPECT_TRUE (copied.contains ("e-06,") && copied.contains ("e-05,")) << copied;

        harness::set (processor, "attack", 0.5f);
        harness::set (processor, "wet", 0.9f);
        EXPECT_EQ (describe (okaveleditortestview::buildmenu (*editor, pointertarget::nothing))[1], "'Paste preset|2") << copied;
        okaveleditortestview::menuchosen (*editor, 2);
        // Writing the pasted program out again must give the identical text, so nothing is lost
        // between reading and writing.
        EXPECT_EQ (processor.get_preset (processor.programs().current(), ','), copied);
        // The tolerance is one unit in the last of the six written digits: 4.62231e-06 has its
        // final 1 at 1e-11.
        EXPECT_NEAR (harness::get (processor, "attack"), 4.62231e-06f, 1e-11f);
        EXPECT_NEAR (harness::get (processor, "wet"), 3.16e-05f, 1e-10f);
    }

    // The preset library through the system clipboard and the menu, as a user pastes a file's
    // line: offered, and the program then holds exactly what the file says.
    TEST_F (pointer, LibraryPresetsPasteFromTheClipboard)
    {
        const auto files = juce::File (OKAVEL_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.txt");
        // Without this, a wrong or empty directory would let the loop run zero times and the test
        // pass.
        ASSERT_GE (files.size(), 4);
        for (const auto& file : files)
        {
            const auto text = file.loadFileAsString();
            // The text goes on the clipboard untrimmed, with any line end the file has, so pasting
            // must cope with it. Only the comparison below trims it.
            juce::SystemClipboard::copyTextToClipboard (text);
            EXPECT_EQ (describe (okaveleditortestview::buildmenu (*editor, pointertarget::nothing))[1], "'Paste preset|2") << file.getFileName();
            okaveleditortestview::menuchosen (*editor, 2);
            EXPECT_EQ (processor.get_preset (processor.programs().current(), ','), text.trim()) << file.getFileName();
            // And the parameters the engine reads follow it.
            const auto fields = juce::StringArray::fromTokens (text.trim(), ",", "");
            // The first field is not a pot value, so pot k is found in field k + 1: pot 0 in field
            // 1, pot 1 in field 2.
            for (const potindex k : allpots)
                EXPECT_FLOAT_EQ (harness::get (processor, potfacts (k).id), fields[(int) k + 1].getFloatValue())
                    << file.getFileName() << " " << (int) k;
        }
    }

    // Real input through the X server: xdotool moves and presses the system pointer.
    TEST_F (pointer, RealPointerDragAndRightClick)
    {
        using guisupport::run;
        // Leaves room above for the 0.2 that the drag adds, so the value does not run into the end
        // of its range.
        harness::set (processor, "freq", 0.3f);
        // The pointer is placed in screen coordinates, which are only right once the window has
        // stopped moving.
        ASSERT_TRUE (guisupport::settledonscreen (*editor));
        const auto origin = editor->getScreenPosition();
        const auto at = origin + juce::Point<int> (37, 46);
        const auto x = juce::String (at.x), y = juce::String (at.y);

        // The drag stays inside the window (see realdrag in the keys' tests).
        run ({ "xdotool", "mousemove", "--sync", x, y });
        // The hover shows that X events reach the editor, so a failure further down concerns the
        // drag and not the pointer's delivery.
        ASSERT_TRUE (waitfor ([this] { return okaveleditortestview::model (*editor).hover() == controlindex { 0 }; }))
            << "the pointer never reached Frequency; " << guisupport::pointerreport (*editor);
        // Taken before the press, so that the wait below recognises this gesture's release and no
        // earlier one.
        const int released = editor->releases;
        {
            // The button stays down for as long as this object lives and comes up at the closing
            // brace, also when the assertion below leaves the test early.
            const guisupport::pressedbutton press;
            // The moves must not overtake the press: a move handled before it would shift the
            // point from which the drag is measured.
            ASSERT_TRUE (waitfor ([this] { return processor.programs().held (potfreq); })) << editor->pressesseen();
            // Each target is reckoned from the starting point, so the last is 5 x 8 = 40 px up.
            // From y = 46 that ends at 6, still inside the window.
            for (int k = 1; k <= 8; ++k)
                run ({ "xdotool", "mousemove", x, juce::String (at.y - 5 * k) });
            // The result of the wait is dropped on purpose: the check after it reports the actual
            // value if the time runs out. The target is 0.3 + 40 x 0.005 = 0.5.
            waitfor ([&] { return std::abs (harness::get (processor, "freq") - (0.3f + 40 * 0.005f)) <= 1e-5f; });
            EXPECT_NEAR (harness::get (processor, "freq"), 0.3f + 40 * 0.005f, 1e-5) << "before the release; " << editor->pressesseen();
        }
        // A loaded machine may deliver the release late: wait for it, then for the pointer's return.
        ASSERT_TRUE (waitfor ([&] { return editor->releases > released; }))
            << "the release never arrived; " << editor->pressesseen() << "; " << guisupport::pointerreport (*editor);
        // The pointer is expected back at the press point once the button is up. The newline in
        // the pattern keeps Y=46 from matching Y=460.
        waitfor ([&] { return run ({ "xdotool", "getmouselocation", "--shell" }).contains ("Y=" + y + "\n"); });
        EXPECT_NEAR (harness::get (processor, "freq"), 0.3f + 40 * 0.005f, 1e-5) << "40 px up moves a fifth of the range; " << editor->pressesseen();
        const auto location = run ({ "xdotool", "getmouselocation", "--shell" });
        EXPECT_TRUE (location.contains ("X=" + x + "\n") && location.contains ("Y=" + y + "\n")) << location;
        EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), "Increased Frequency");

        // A right click opens the menu: a new window on the desktop.
        const int before = juce::Desktop::getInstance().getNumComponents();
        run ({ "xdotool", "click", "3" });
        EXPECT_TRUE (waitfor ([&] { return juce::Desktop::getInstance().getNumComponents() > before; })) << "no menu";
        EXPECT_EQ (okaveleditortestview::model (*editor).hover(), controlindex { 0 });
        juce::PopupMenu::dismissAllActiveMenus();
        // The menu may take a moment to go; waiting keeps its window from lingering into the
        // teardown or the next test.
        waitfor ([&] { return juce::Desktop::getInstance().getNumComponents() == before; });
    }

    // Closing the window while its menu is open: the choice must not reach the gone editor.
    TEST_F (pointer, MenuOutlivesTheEditor)
    {
        editor->mouseDown (event ({ 37, 46 }, right, { 37, 46 }));
        // The call returns true only if a menu was open, which proves that the right press opens
        // one. Without that, the steps below could pass with no menu at all.
        ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        editor->mouseDown (event ({ 37, 46 }, right, { 37, 46 }));
        // The editor goes while the second menu is still up, so the menu's result has to arrive
        // after its destruction.
        editor.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        // The condition is never true, so the full 200 ms pass with messages being handled, and a
        // late menu callback runs within this test.
        guisupport::waitfor ([] { return false; }, 200);
        // There is no value left to compare: getting here without a crash is the result.
        SUCCEED();
    }
}

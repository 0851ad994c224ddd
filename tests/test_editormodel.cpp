// The editor model without a window: pointer arithmetic, hover, labels and the menu, with
// the edits it sends recorded in order.
#include <gtest/gtest.h>

#include "plugin/editormodel.h"
#include "plugin/factorypresets.h"
#include "plugin/valuelabels.h"
#include "tests/support/dragcases.h"
#include "tests/support/editortestview.h"
#include "tests/support/hitcases.h"
#include "tests/support/indexprint.h"

namespace
{
    using view = okaveleditortestview;

    // Stands in for the window: logs each edit, and sends values back as the parameter tree
    // would on the message thread, clamped to the range.
    struct recorder : editoractions
    {
        // The log keeps only the control's number, so the expected lists hold no float values;
        // lastset takes the value before the clamp. The clamped value returns to the model inside
        // this same call, so a second toggle starts from the state the first one set.
        void setvalue (controlindex control, float v) override
        {
            log.add ("set " + juce::String ((int) control));
            lastset = v;
            ++sets;
            if (model != nullptr && model->valuechanged (control, juce::jlimit (0.0f, 1.0f, v)))
                model->relabel();
        }
        void begingesture (controlindex control) override { log.add ("begin gesture " + juce::String ((int) control)); }
        void endgesture (controlindex control) override { log.add ("end gesture " + juce::String ((int) control)); }
        void holdpot (potindex pot) override { log.add ("hold pot " + juce::String ((int) pot)); }
        void begintransaction() override { log.add ("new transaction"); }
        void nametransaction (const juce::String& name) override { log.add ("name " + name); }
        void recordchanges() override { log.add ("record"); }
        void copypreset() override { log.add ("copy"); }
        void pastepreset() override { log.add ("paste"); }
        void loadpreset (size_t index) override { log.add ("load preset " + juce::String ((int) index)); }
        void choosescale (size_t index, float scale) override { log.add ("scale " + juce::String ((int) index) + " " + juce::String (scale)); }
        void framewanted() override { ++frames; }

        editormodel* model = nullptr;
        juce::StringArray log;
        // Far outside the 0 to 1 range, so a test can tell that nothing was sent.
        float lastset = -99.0f;
        int sets = 0, frames = 0;
    };

    // Reads the table by position, so slot i belongs to control i: frequency starts at 0.58 and
    // Wet at 0.18.
    editormodel::values defaults()
    {
        editormodel::values v {};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = parametertable[i].defaultvalue;
        return v;
    }

    // Joins a fresh model and recorder for each test. Cases looped over inside one test share that
    // model, so values, pointer position and readouts carry over between them.
    struct editormodeltest : ::testing::Test
    {
        editormodeltest() { actions.model = &model; }
        void pointat (controlindex control)
        {
            const auto c = editorlayout::controlcentre (control);
            model.pointermoved ((float) c.x, (float) c.y);
        }
        // Declared before the model, because members are built in this order and the model is
        // given the recorder on construction; destruction runs the other way, so the recorder
        // outlives the model.
        recorder actions;
        editormodel model { actions, defaults() };
    };

    // Positions in the parameter table, not pots. The switch at 5 has no pot, so the numbers of
    // Dry and Wet differ from their pot numbers.
    constexpr controlindex frequency { 0 }, monitor { 5 }, dry { 6 }, wet { 7 };

    TEST (EditorModel, HitTestAtTheRegionEdges)
    {
        for (const auto& c : edgehitcases)
            EXPECT_EQ (editormodel::hittest (c.x, c.y), controlindex { c.target }) << c.x << "," << c.y;
    }

    TEST_F (editormodeltest, DragArithmetic)
    {
        constexpr controlindex release { 3 };
        for (const auto& c : dragcases())
        {
            // One model serves all the cases, so fine mode is cleared and the start value put
            // straight into the model. Calling valuechanged here bypasses the recorder: it stands
            // for a value arriving from outside, not for an edit.
            view::resetfinemode (model);
            model.valuechanged (release, c.from);
            pointat (release);
            ASSERT_TRUE (model.leftpressed()) << c.what;
            for (const auto& s : c.steps)
            {
                model.dragged (s.dx, s.dy, s.fine, 0, 0);
                EXPECT_NEAR (model.value (release), s.expected, 1e-5f) << c.what << " at " << s.dx << "," << s.dy;
            }
            EXPECT_TRUE (model.released (0, 0, false)) << c.what;
        }
    }

    // What a press, drag and release, a toggle and a reset send, in order.
    TEST_F (editormodeltest, GesturesAndTheirNames)
    {
        struct gesturecase
        {
            const char* what;
            std::function<void (editormodeltest&)> act;
            juce::StringArray expected;
        };
        // A drag opens a transaction and a gesture, holds the pot, sends and records the change,
        // and gets its name, Increased or Decreased, only after the set. Negative dy is up and
        // raises the value. The gesture then closes, and a new transaction separates the next
        // edit.
        const gesturecase cases[] = {
            { "drag up",
              [] (editormodeltest& t) {
                  t.pointat (frequency);
                  t.model.leftpressed();
                  t.model.dragged (0, -10, false, 0, 0);
                  t.model.released (0, 0, false);
              },
              { "new transaction", "begin gesture 0", "hold pot 0", "set 0", "record", "name Increased Frequency", "end gesture 0", "new transaction" } },
            { "drag down on Wet",
              [] (editormodeltest& t) {
                  t.pointat (wet);
                  t.model.leftpressed();
                  t.model.dragged (0, 10, false, 0, 0);
                  t.model.released (0, 0, false);
              },
              { "new transaction", "begin gesture 7", "hold pot " + juce::String ((int) potof (wet)), "set 7", "record", "name Decreased Wet",
                "end gesture 7", "new transaction" } },
            { "the Monitor switch",
              [] (editormodeltest& t) {
                  // Two presses with no release between them: each is a whole edit, with its own
                  // name and closing transaction, and no gesture or pot hold. The second is named
                  // off because the recorder has already sent the first value back.
                  t.pointat (monitor);
                  t.model.leftpressed();
                  t.model.leftpressed();
              },
              { "new transaction", "name Turned Sidechain Monitoring on", "set 5", "record", "new transaction", "new transaction",
                "name Turned Sidechain Monitoring off", "set 5", "record", "new transaction" } },
            { "double click resets",
              [] (editormodeltest& t) {
                  // Dry is still at its default of 1.0 here, and the reset sends its value all the
                  // same. Unlike a drag, the reset is named before the set and opens no
                  // transaction of its own first.
                  t.pointat (dry);
                  t.model.doubleclicked();
              },
              { "name Reset Dry", "set 6", "record", "new transaction" } },
            { "nothing under the pointer",
              [] (editormodeltest& t) {
                  // The case before left the pointer over Dry, so it has to move to an empty spot
                  // first; otherwise the double click and the wheel would edit Dry.
                  t.model.pointermoved (160, 100);
                  t.model.leftpressed();
                  t.model.dragged (0, -10, false, 0, 0);
                  t.model.doubleclicked();
                  t.model.wheeled (1.0f, false);
              },
              {} },
        };
        for (const auto& c : cases)
        {
            actions.log.clear();
            c.act (*this);
            EXPECT_EQ (actions.log, c.expected) << c.what << ": " << actions.log.joinIntoString (", ");
        }
    }

    TEST_F (editormodeltest, WheelSteps)
    {
        struct wheelcase
        {
            controlindex control;
            float from, delta;
            bool fine;
            float expected;
        };
        // A coarse step adds 0.2 times the wheel movement and a fine one 0.03 times: 0.5 + 0.25 *
        // 0.2 = 0.55, and 0.2 + 0.5 * 0.03 = 0.215. The switch ignores the wheel, so its expected
        // value is the mark for nothing sent.
        const wheelcase cases[] = {
            { frequency, 0.5f, 0.25f, false, 0.55f }, { frequency, 0.5f, -0.25f, false, 0.45f }, { wet, 0.2f, 0.5f, true, 0.215f },
            { dry, 1.0f, -1.0f, false, 0.8f },        { monitor, 0.0f, 1.0f, false, -99.0f },
        };
        for (const auto& c : cases)
        {
            actions.lastset = -99.0f;
            model.valuechanged (c.control, c.from);
            pointat (c.control);
            model.wheeled (c.delta, c.fine);
            EXPECT_NEAR (actions.lastset, c.expected, 1e-6f) << c.control << " by " << c.delta;
        }
    }

    // The title panel lights over ten ticks while the pointer is over it and fades back over
    // ten once it leaves, from wherever it had got to.
    TEST_F (editormodeltest, HoverFade)
    {
        struct fadestep
        {
            float x, y;
            int ticks;
            float expected;
        };
        const auto t = editorlayout::titlepanel;
        // One continuous run: 9 ticks over the panel's corner give 0.9, one more 1.0, and 3
        // further ticks stay there. Leaving for 5 gives 0.5, returning for 2 gives 0.7, and 7 away
        // bring it to 0, where it stays.
        const fadestep steps[] = {
            { t.left, t.top, 9, 0.9f }, { t.left, t.top, 1, 1.0f }, { t.left, t.top, 3, 1.0f }, { 160, 100, 5, 0.5f },
            { t.left, t.top, 2, 0.7f }, { 160, 100, 7, 0.0f },      { 160, 100, 2, 0.0f },
        };
        for (const auto& s : steps)
        {
            model.pointermoved (s.x, s.y);
            for (int i = 0; i < s.ticks; ++i)
                model.tick();
            EXPECT_NEAR (model.hoverfade(), s.expected, 1e-6f) << s.x << "," << s.y << " for " << s.ticks;
        }
        // The loop allows an error of 1e-6. Repeated steps of a tenth can leave a tiny rounding
        // remainder, so the resting value is compared exactly.
        EXPECT_EQ (model.hoverfade(), 0.0f) << "settles exactly";
    }

    // Dry and Wet have no label of their own: a wheel step or a reset shows their value for
    // readoutticks, a drag for as long as it holds and readoutticks after the release.
    TEST_F (editormodeltest, ReadoutTiming)
    {
        constexpr int n = editormodel::readoutticks;
        struct readoutstep
        {
            const char* what;
            std::function<void (editormodeltest&)> act;
            int ticks;
            bool showing;
        };
        // Each step acts, then ticks, and its state carries on to the next. After an edit, n - 1
        // ticks leave the readout showing and one more removes it. A press without movement
        // already shows the value, and its count of n starts only at the release.
        const readoutstep steps[] = {
            { "at rest", [] (editormodeltest&) {}, 0, false },
            { "a wheel step", [] (editormodeltest& t) { t.pointat (wet), t.model.wheeled (0.1f, false); }, n - 1, true },
            { "its last tick", [] (editormodeltest&) {}, 1, false },
            { "a reset", [] (editormodeltest& t) { t.pointat (wet), t.model.doubleclicked(); }, n - 1, true },
            { "gone", [] (editormodeltest&) {}, 1, false },
            { "held by a drag", [] (editormodeltest& t) { t.pointat (wet), t.model.leftpressed(); }, 3 * n, true },
            { "after the release", [] (editormodeltest& t) { t.model.released (0, 0, false); }, n - 1, true },
            { "gone after", [] (editormodeltest&) {}, 1, false },
            { "a labelled control shows no readout", [] (editormodeltest& t) { t.pointat (frequency), t.model.wheeled (0.1f, false); }, 0, false },
        };
        for (const auto& s : steps)
        {
            s.act (*this);
            for (int i = 0; i < s.ticks; ++i)
                model.tick();
            EXPECT_EQ (model.label (wet).isNotEmpty(), s.showing) << s.what;
        }
        EXPECT_EQ (model.label (frequency), valuelabel (frequency, model.value (frequency)));
    }

    TEST_F (editormodeltest, MenuContents)
    {
        const std::vector<float> scales { 1.0f, 1.5f, 2.0f };
        const auto& library = factorypresets();
        ASSERT_GE (library.size(), 5u);
        struct menucase
        {
            controlindex target;
            bool pasteable;
            juce::String help;
        };
        // With help the menu has 7 entries, a separator and the help line after the usual 5;
        // without it the menu ends at Scale. Both settings of pasteable meet menus with and
        // without help.
        const menucase cases[] = {
            { pointertarget::nothing, true, {} },
            { pointertarget::titlepanel, false, {} },
            { pointertarget::emblem, true, "'Trust the process!" },
            { frequency, false, "'" + juce::String (controlfacts (frequency).help) },
            { monitor, true, "'" + juce::String (controlfacts (monitor).help) },
        };
        for (const auto& c : cases)
        {
            // The 1 is the position of the scale in use, so 1.5 must carry the tick.
            const auto entries = model.menu (c.target, scales, 1, c.pasteable);
            ASSERT_EQ (entries.size(), c.help.isEmpty() ? 5u : 7u) << c.target;
            EXPECT_EQ (entries[0].text, "'Copy preset");
            EXPECT_EQ (entries[0].id, menuitems::copy);
            EXPECT_EQ (entries[1].text, "'Paste preset");
            EXPECT_EQ (entries[1].enabled, c.pasteable);
            // The factory presets by name, after the items that copy and paste one.
            EXPECT_EQ (entries[2].type, menuentry::kind::submenu);
            EXPECT_EQ (entries[2].text, "'Presets");
            EXPECT_EQ (entries[2].id, 0);
            ASSERT_EQ (entries[2].entries.size(), library.size());
            for (size_t i = 0; i < library.size(); ++i)
            {
                EXPECT_EQ (entries[2].entries[i].text, "'" + library[i].name);
                // An item's id is its base plus its position, and that number is all menuchosen
                // gets back, so menu order and library order must agree.
                EXPECT_EQ (entries[2].entries[i].id, menuitems::firstpreset + (int) i);
                EXPECT_TRUE (entries[2].entries[i].enabled);
                EXPECT_FALSE (entries[2].entries[i].ticked);
            }
            EXPECT_EQ (entries[3].type, menuentry::kind::separator);
            EXPECT_EQ (entries[4].text, "'Scale");
            ASSERT_EQ (entries[4].entries.size(), 3u);
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ (entries[4].entries[i].text, juce::String ((int) (scales[i] * 100)) + "%");
                EXPECT_EQ (entries[4].entries[i].id, menuitems::firstscale + (int) i);
                EXPECT_EQ (entries[4].entries[i].ticked, i == 1);
            }
            if (c.help.isNotEmpty())
            {
                EXPECT_EQ (entries[5].type, menuentry::kind::separator);
                EXPECT_EQ (entries[6].text, c.help);
                EXPECT_FALSE (entries[6].enabled);
            }
        }
    }

    TEST_F (editormodeltest, MenuActions)
    {
        const std::vector<float> scales { 1.0f, 1.5f, 2.0f };
        const auto presets = (int) factorypresets().size();
        // Ids at the ends of both lists: with 3 scales, firstscale + 2 picks the last, 2.0, and
        // firstscale + 3 is past it. The presets are tried at the last one and one past. The help
        // line's id and 0 send nothing either.
        const std::pair<int, juce::StringArray> cases[] = {
            { menuitems::copy, { "copy" } },
            { menuitems::paste, { "paste" } },
            { menuitems::firstscale + 2, { "scale 2 2" } },
            { menuitems::firstscale + 3, {} }, // from a list since rebuilt shorter
            // A preset: one transaction, named after it, with the changes recorded in it.
            { menuitems::firstpreset + presets - 1,
              { "new transaction", "load preset " + juce::String (presets - 1), "record", "name Loaded preset " + factorypresets().back().name } },
            { menuitems::firstpreset + presets, {} },
            { menuitems::help, {} },
            { 0, {} },
        };
        for (const auto& [result, expected] : cases)
        {
            actions.log.clear();
            model.menuchosen (result, scales);
            EXPECT_EQ (actions.log, expected) << result;
        }
    }

    // The table against the artwork it describes: every disc's face at its centre, its edge
    // at the rim, nothing just outside; and the glyph strip as long as the glyph list.
    TEST (EditorLayout, MatchesTheArtwork)
    {
        const auto resources = juce::File (OKAVEL_SOURCE_DIR).getChildFile ("resources");
        const auto base = juce::ImageFileFormat::loadFrom (resources.getChildFile ("base.png"));
        const auto glyphs = juce::ImageFileFormat::loadFrom (resources.getChildFile ("txt.png"));
        ASSERT_TRUE (base.isValid() && glyphs.isValid());
        EXPECT_EQ (base.getWidth(), editorlayout::width);
        EXPECT_EQ (base.getHeight(), editorlayout::height);
        EXPECT_EQ (glyphs.getWidth(), editorlayout::labelglyphcount * editorlayout::glyphwidth);
        EXPECT_EQ (glyphs.getHeight(), editorlayout::glyphheight);

        // A channel counts as painted above 128, about half of its 0 to 255 range. The face is
        // recognised by red and the rim by green.
        auto red = [&] (int x, int y) { return base.getPixelAt (x, y).getRed() > 128; };
        auto green = [&] (int x, int y) { return base.getPixelAt (x, y).getGreen() > 128; };
        for (const controlindex i : allcontrols)
        {
            const auto c = editorlayout::controlcentre (i);
            EXPECT_TRUE (red (c.x, c.y)) << i;
            EXPECT_TRUE (red (c.x, c.y - editorlayout::faceradius)) << i;
            EXPECT_TRUE (green (c.x, c.y - editorlayout::discradius)) << i;
            EXPECT_TRUE (green (c.x - editorlayout::discradius, c.y)) << i;
            // One pixel beyond the rim must have neither colour. A table radius that is too small
            // fails here, and one that is too large fails at the rim checks above.
            EXPECT_FALSE (red (c.x - editorlayout::discradius - 1, c.y) || green (c.x - editorlayout::discradius - 1, c.y)) << i;
            EXPECT_FALSE (red (c.x, c.y - editorlayout::discradius - 1) || green (c.x, c.y - editorlayout::discradius - 1)) << i;
        }
    }
}

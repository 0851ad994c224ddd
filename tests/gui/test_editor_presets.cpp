// The factory presets picked from the editor's own menu with the real pointer (xdotool on
// the X server): each loads into the current program, named after it, undoes in one step,
// and sounds exactly as okavel-render --preset renders it.
#include <cmath>
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "tests/support/wavfile.h"

namespace
{
    using guisupport::run;
    using guisupport::waitfor;

    constexpr double rate = 44100.0;
    constexpr int blocksize = 512; // okavel-render's

    // The item of an open menu whose text is `text`: JUCE's menu windows name their items
    // for screen readers.
    juce::Component* menuitem (const juce::String& text)
    {
        std::function<juce::Component*(juce::Component&)> search = [&] (juce::Component& c) -> juce::Component* {
            if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text && c.isShowing())
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = search (*desktop.getComponent (i)))
                return found;
        return nullptr;
    }

    // Moves the system pointer onto the component's centre.
    void pointat (juce::Component& c)
    {
        const auto centre = c.getScreenBounds().getCentre();
        run ({ "xdotool", "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y) });
    }

    // Kicks at two levels, then a held low note.
    juce::AudioBuffer<float> material()
    {
        juce::AudioBuffer<float> audio (2, (int) rate * 3);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / rate, k = std::fmod (t, 0.5);
            const double kick = (t < 1.0 ? 0.7 : 0.35) * std::exp (-k / 0.1) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * k);
            const double note = t >= 1.0 && t < 2.0 ? 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 41.2 * t) : 0.0;
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, (float) ((kick + note) * (c == 0 ? 1.0 : 0.8)));
        }
        return audio;
    }

    struct presetpick : editorfixture, ::testing::WithParamInterface<size_t>
    {};

    TEST_P (presetpick, FromTheMenuSoundsAsOkavelRenderPlaysIt)
    {
        const auto& preset = factorypresets()[GetParam()];
        processor.get_undo_manager().clearUndoHistory();
        const auto before = processor.get_preset (0, ',');
        ASSERT_TRUE (guisupport::settledonscreen (*editor));

        // A right click on the editor, then along the menu to the preset.
        const auto at = editor->getScreenPosition() + juce::Point<int> (161, 300);
        run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y) });
        run ({ "xdotool", "click", "3" });
        ASSERT_TRUE (waitfor ([] { return menuitem ("'Presets") != nullptr; }, 5000)) << "no menu with Presets";
        pointat (*menuitem ("'Presets"));
        const auto item = "'" + preset.name;
        ASSERT_TRUE (waitfor ([&] { return menuitem (item) != nullptr; }, 5000)) << "the Presets menu does not open or lacks " << item;
        pointat (*menuitem (item));
        ASSERT_TRUE (waitfor (
            [&] {
            auto* c = menuitem (item);
            return c != nullptr && c->getAccessibilityHandler()->hasFocus (false);
            },
            5000))
            << item << " is never highlighted";
        // A menu takes no click in the first quarter second it is open: click until the
        // choice arrives, as long as the item is there to click.
        const auto chosen = [&] { return processor.getProgramName (0) == preset.name; };
        ASSERT_TRUE (waitfor (
            [&] {
            if (! chosen() && menuitem (item) != nullptr)
                run ({ "xdotool", "click", "1" });
            return waitfor (chosen, 300);
            },
            10000))
            << "the choice never arrived";
        ASSERT_TRUE (waitfor ([] { return menuitem ("'Presets") == nullptr; }, 5000)) << "the menu stays open";

        EXPECT_EQ (processor.get_preset (0, ','), preset.text);
        EXPECT_EQ (processor.get_undo_manager().getUndoDescription(), "Loaded preset " + preset.name);

        // Heard: the processor as the menu left it, against the renderer given the name.
        const auto folder = juce::File::createTempFile ("presetpick");
        ASSERT_TRUE (folder.createDirectory());
        const auto input = folder.getChildFile ("in.wav"), output = folder.getChildFile ("out.wav");
        auto audio = material();
        ASSERT_TRUE (wavfile::write (input, audio, rate));
        juce::ChildProcess renderer;
        ASSERT_TRUE (renderer.start (
            juce::StringArray { OKAVEL_RENDER_BIN, input.getFullPathName(), output.getFullPathName(), "--quiet", "--preset", preset.file }));
        ASSERT_TRUE (waitfor ([&] { return ! renderer.isRunning(); }, 20000));
        ASSERT_EQ (renderer.getExitCode(), 0u) << renderer.readAllProcessOutput();
        const auto rendered = wavfile::read (output);
        folder.deleteRecursively();

        processor.setPlayConfigDetails (2, 2, rate, blocksize);
        processor.prepareToPlay (rate, blocksize);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blocksize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (blocksize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }
        ASSERT_EQ (rendered.getNumSamples(), audio.getNumSamples());
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (audio.getSample (c, i) - rendered.getSample (c, i)));
        EXPECT_EQ (largest, 0.0f) << preset.name;

        // One undo takes the whole pick back, name and values.
        processor.get_undo_manager().undo();
        EXPECT_EQ (processor.getProgramName (0), "Program 1");
        EXPECT_EQ (processor.get_preset (0, ','), before);
    }

    INSTANTIATE_TEST_SUITE_P (Factory, presetpick, ::testing::Range<size_t> (0, factorypresets().size()),
                              [] (const auto& test) { return factorypresets()[test.param].file.removeCharacters ("-").toStdString(); });
}

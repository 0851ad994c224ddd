// The presets built into the plug-in: the library's files, reachable by name, loaded as a
// paste loads them, and shown by the editor as the round numbers they were chosen as.
#include <cmath>
#include <gtest/gtest.h>

#include "plugin/factorypresets.h"
#include "plugin/valuelabels.h"
#include "tests/support/harness.h"

namespace
{
    TEST (FactoryPresets, AreTheLibrarysFiles)
    {
        auto files = juce::File (OKAVEL_SOURCE_DIR).getChildFile ("resources/presets").findChildFiles (juce::File::findFiles, false, "*.txt");
        files.sort();
        const auto& library = factorypresets();
        ASSERT_EQ (library.size(), (size_t) files.size());
        OkavelAudioProcessor p;
        for (size_t i = 0; i < library.size(); ++i)
        {
            const auto& file = files.getReference ((int) i);
            EXPECT_EQ (library[i].file, file.getFileNameWithoutExtension());
            EXPECT_EQ (library[i].name, presetlabel (library[i].file));
            EXPECT_EQ (library[i].text, file.loadFileAsString().trim());
            EXPECT_TRUE (p.is_valid_preset_string (library[i].text, ',')) << library[i].file;
        }
        EXPECT_EQ (library.front().name, "Bass guitar");
    }

    TEST (FactoryPresets, FoundByNameOrFileName)
    {
        const std::pair<const char*, const char*> cases[] = {
            { "tight-kick", "tight-kick" },
            { "Tight kick", "tight-kick" },
            { "TIGHT KICK", "tight-kick" },
            { "tight-kick.txt", "tight-kick" },
            { " long-808-tail ", "long-808-tail" },
            { "Long 808 tail", "long-808-tail" },
            { "tight", nullptr },
            { "tight-kick.wav", nullptr },
            { "", nullptr },
            { "resources/presets/tight-kick.txt", nullptr },
        };
        for (const auto& [asked, found] : cases)
        {
            const auto* preset = findfactorypreset (asked);
            EXPECT_EQ (preset != nullptr ? preset->file : juce::String(), juce::String (found)) << asked;
        }
    }

    // Into the current program only, exactly as the text reads when pasted, and the program
    // takes the preset's name; undone in one step, the name with the values.
    TEST (FactoryPresets, LoadIntoTheCurrentProgramAsAPasteDoes)
    {
        const auto& preset = *findfactorypreset ("live-kick-mic");
        OkavelAudioProcessor p, pasted;
        p.programs().setcurrent (3);
        pasted.programs().setcurrent (3);
        const auto before = p.get_preset (3, ',');
        auto& undo = p.get_undo_manager();
        undo.beginNewTransaction();
        p.loadfactorypreset (preset);
        p.parameters().copyState(); // records the parameter changes in the transaction now
        pasted.set_preset (preset.text, 3, ',', false);

        EXPECT_EQ (p.get_preset (3, ','), preset.text);
        EXPECT_EQ (p.getProgramName (3), "Live kick mic");
        for (const auto& row : parametertable)
            EXPECT_EQ (harness::get (p, row.id), harness::get (pasted, row.id)) << row.id;
        for (int program : { 0, 2, 4 })
        {
            EXPECT_EQ (p.get_preset (program, ','), pasted.get_preset (program, ',')) << program;
            EXPECT_EQ (p.getProgramName (program), "Program " + juce::String (program + 1));
        }
        EXPECT_TRUE (p.get_debug_text().isEmpty());

        ASSERT_TRUE (undo.undo());
        EXPECT_EQ (p.getProgramName (3), "Program 4");
        EXPECT_EQ (p.get_preset (3, ','), before);
    }

    // The number a label shows is the value rounded, never cut short: 149.99998 Hz reads
    // "150Hz", not "149Hz".
    TEST (FactoryPresets, TheEditorShowsTheirValuesRounded)
    {
        for (const auto& preset : factorypresets())
        {
            const auto fields = juce::StringArray::fromTokens (preset.text, ",", "");
            for (const controlindex c : allcontrols)
            {
                const auto& row = controlfacts (c);
                if (row.isswitch())
                    continue;
                const float v = fields[(int) row.pot + 1].getFloatValue();
                auto label = valuelabel (c, v);
                double exact = row.curve (v);
                if (label.isEmpty())
                    label = readoutlabel (c, v); // Dry and Wet, in decibels while they change
                if (label.endsWithIgnoreCase ("dB"))
                    exact = 20.0 * std::log10 (exact);
                if (label == "Off")
                    continue;
                const double shown = label.getDoubleValue() * (label.endsWith ("kHz") ? 1000.0 : 1.0);
                EXPECT_LE (std::abs (shown - exact), label.endsWith ("kHz") ? 500.0 : 0.5)
                    << preset.file << " " << row.id << " shows " << label << " for " << exact;
            }
        }
    }
}

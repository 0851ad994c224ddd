#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace
{
    juce::File settingsfile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Okavel/Okavel.settings");
    }

    TEST (Settings, LivesInTheUsersFolderAndSurvivesTheProcessor)
    {
        settingsfile().deleteFile();
        {
            OkavelAudioProcessor p;
            EXPECT_EQ (p.ui_scale, -1.0);
            p.set_ui_scale (1.5);
            EXPECT_EQ (p.ui_scale, 1.5);
            EXPECT_FALSE (settingsfile().existsAsFile()) << "saved after a delay, not at once";
        }
        ASSERT_TRUE (settingsfile().existsAsFile()) << "saved when the processor goes";
        EXPECT_TRUE (settingsfile().loadFileAsString().contains ("UIScale"));
        EXPECT_TRUE (settingsfile().getFullPathName().endsWith (".config/Okavel/Okavel.settings"));

        OkavelAudioProcessor q;
        EXPECT_EQ (q.ui_scale, 1.5);

        // The same value again does not mark the file as changed.
        q.set_ui_scale (1.5);
        EXPECT_FALSE (q.settings.getUserSettings()->needsToBeSaved());
        q.set_ui_scale (2.0);
        EXPECT_TRUE (q.settings.getUserSettings()->needsToBeSaved());
    }

    TEST (Settings, SavedAfterTheDelay)
    {
        settingsfile().deleteFile();
        OkavelAudioProcessor p;
        p.set_ui_scale (2.0);
        const auto start = juce::Time::getMillisecondCounter();
        while (! settingsfile().existsAsFile() && juce::Time::getMillisecondCounter() - start < 6000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto waited = juce::Time::getMillisecondCounter() - start;
        ASSERT_TRUE (settingsfile().existsAsFile());
        EXPECT_GE (waited, 2900u);
    }

    TEST (Settings, KeyIsCaseSensitive)
    {
        settingsfile().getParentDirectory().createDirectory();
        settingsfile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<PROPERTIES>\n  <VALUE name=\"uiscale\" val=\"2.0\"/>\n</PROPERTIES>\n");
        OkavelAudioProcessor p;
        EXPECT_EQ (p.ui_scale, -1.0);
        settingsfile().deleteFile();
    }

    TEST (MessageLog, TwentyLinesOldestFirst)
    {
        OkavelAudioProcessor p;
        p.debug ("x");
        auto lines = juce::StringArray::fromLines (p.get_debug_text());
        ASSERT_EQ (lines.size(), 20);
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ (lines[i], "");
        EXPECT_TRUE (lines[19].endsWith (" x"));
        EXPECT_EQ (p.get_debug_text().substring (0, 19), juce::String::repeatedString ("\n", 19));

        for (int i = 2; i <= 21; ++i)
            p.debug ("message " + juce::String (i));
        lines = juce::StringArray::fromLines (p.get_debug_text());
        ASSERT_EQ (lines.size(), 20);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE (lines[i].endsWith (" message " + juce::String (i + 2))) << lines[i];
        EXPECT_FALSE (p.get_debug_text().endsWith ("\n"));
    }

    TEST (MessageLog, TimeStamps)
    {
        const std::pair<juce::Time, const char*> cases[] = {
            { juce::Time (2026, 0, 1, 9, 5, 7), "9:05:07" },
            { juce::Time (2026, 0, 1, 14, 30, 59), "14:30:59" },
            { juce::Time (2026, 0, 1, 0, 0, 0), "0:00:00" },
        };
        for (const auto& [time, text] : cases)
            EXPECT_EQ (dovetail_dsp::timestamp (time), text);
    }
}

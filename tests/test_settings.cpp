/*
 * Checks how the editor's scale is kept in a settings file and how the processor's message log is
 * laid out. The settings tests share one real file in the user's folder, so each first deletes it
 * or writes the contents it needs, then creates a processor to read it. Setting a scale changes
 * memory at once; the file follows after a delay or when the processor is destroyed. That is why
 * many tests close an inner scope before they look at the file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "framework/dovetail_utf8.h"
#include "tests/support/harness.h"

namespace
{
    juce::File settingsfile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Okavel/Okavel.settings");
    }

    TEST (Settings, LivesInTheUsersFolderAndSurvivesTheProcessor)
    {
        settingsfile().deleteFile();
        {
            OkavelAudioProcessor p;
            // -1.0 stands for no stored scale.
            EXPECT_EQ (p.get_ui_scale(), -1.0);
            p.set_ui_scale (1.5);
            EXPECT_EQ (p.get_ui_scale(), 1.5);
            EXPECT_FALSE (settingsfile().existsAsFile()) << "saved after a delay, not at once";
        }
        ASSERT_TRUE (settingsfile().existsAsFile()) << "saved when the processor goes";
        EXPECT_TRUE (settingsfile().loadFileAsString().contains ("UIScale"));
        EXPECT_TRUE (settingsfile().getFullPathName().endsWith (".config/Okavel/Okavel.settings"));

        // A second processor has nothing but the file to take the scale from.
        OkavelAudioProcessor q;
        EXPECT_EQ (q.get_ui_scale(), 1.5);

        // The same value again does not mark the file as changed.
        q.set_ui_scale (1.5);
        EXPECT_FALSE (q.settings_wait_to_be_saved());
        q.set_ui_scale (2.0);
        EXPECT_TRUE (q.settings_wait_to_be_saved());
    }

    TEST (Settings, SavedAfterTheDelay)
    {
        settingsfile().deleteFile();
        OkavelAudioProcessor p;
        p.set_ui_scale (2.0);
        // The processor stays alive during the wait, so the save has to come from the delay and
        // not from its destruction. The message loop must run for the delayed save to happen.
        const auto start = juce::Time::getMillisecondCounter();
        while (! settingsfile().existsAsFile() && juce::Time::getMillisecondCounter() - start < 6000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto waited = juce::Time::getMillisecondCounter() - start;
        ASSERT_TRUE (settingsfile().existsAsFile());
        // Guards against saving too early; the 6 s limit above guards against never saving.
        EXPECT_GE (waited, 2900u);
    }

    // Writes a complete settings file around the given entries, which go in as raw XML without
    // escaping. Call it before creating the processor that should read them.
    void storesettings (const juce::String& values)
    {
        settingsfile().getParentDirectory().createDirectory();
        settingsfile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "</PROPERTIES>\n");
    }

    juce::String scaleentry (const juce::String& text) { return "  <VALUE name=\"UIScale\" val=\"" + text + "\"/>\n"; }

    // A stored scale that would give the editor no pixels, or one no display can show, reads
    // as no stored scale at all.
    TEST (Settings, UnusableStoredScalesReadAsNone)
    {
        // The accepted values run from 0.5 to 10; 0.01 and 50 are already refused. The text forms
        // of NaN and infinity matter because they can parse as numbers.
        const std::pair<const char*, double> cases[] = {
            { "0", -1.0 },   { "-2", -1.0 },    { "nan", -1.0 },  { "inf", -1.0 }, { "-inf", -1.0 }, { "1e30", -1.0 }, { "50", -1.0 },
            { "abc", -1.0 }, { "1e-30", -1.0 }, { "0.01", -1.0 }, { "1", 1.0 },    { "0.5", 0.5 },   { "2.5", 2.5 },   { "10", 10.0 },
        };
        for (const auto& [text, expected] : cases)
        {
            storesettings (scaleentry (text));
            OkavelAudioProcessor p;
            EXPECT_EQ (p.get_ui_scale(), expected) << "stored " << text;
        }
        settingsfile().deleteFile();
    }

    // A file this process cannot read keeps its contents and permissions; the message log
    // says why the scale is not saved. Root reads any file whatever its mode, so this runs as
    // an unprivileged user (ctest's settings.unreadable_file_as_unprivileged_user).
    TEST (SettingsUnreadable, FileIsLeftAlone)
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "root can read a file of mode 000; run as an unprivileged user (setpriv --reuid=nobody)";

        // A valid scale of 2 is in the file, so reading -1.0 below shows that the contents were
        // not reached.
        const juce::String contents = "  <VALUE name=\"Colour\" val=\"green\"/>\n" + scaleentry ("2");
        storesettings (contents);
        // Taken while the file can still be read, for the comparison at the end.
        const auto before = settingsfile().loadFileAsString();
        const auto path = settingsfile().getFullPathName();
        ASSERT_EQ (chmod (path.toRawUTF8(), 0), 0);
        {
            OkavelAudioProcessor p;
            EXPECT_EQ (p.get_ui_scale(), -1.0);
            EXPECT_TRUE (p.get_debug_text().contains ("could not be read")) << p.get_debug_text();
            // Leaves a change waiting to be saved, so the destructor at the end of this scope has
            // a reason to write.
            p.set_ui_scale (1.0); // as the editor does when no scale is stored
            EXPECT_EQ (p.get_ui_scale(), 1.0) << "the scale still applies in memory";
        }
        struct stat info
        {};
        ASSERT_EQ (stat (path.toRawUTF8(), &info), 0);
        // Mode 000 alone does not protect the file: renaming a new one over it needs write
        // permission on the directory alone. A replacement would most likely show up here as a
        // different mode. The mask drops the file type bits and keeps the permissions.
        EXPECT_EQ (info.st_mode & 07777, 0u) << "the file's mode is unchanged";
        // Makes the file readable again, or the comparison with the earlier contents could not
        // load it.
        ASSERT_EQ (chmod (path.toRawUTF8(), 0600), 0);
        EXPECT_EQ (settingsfile().loadFileAsString(), before);
        settingsfile().deleteFile();
    }

    // A file that was read but is not a settings file may be replaced.
    TEST (SettingsUnreadable, MalformedFileIsReplaced)
    {
        settingsfile().getParentDirectory().createDirectory();
        // The text breaks off inside an attribute, so it loads as a file but does not parse as
        // XML.
        settingsfile().replaceWithText ("<PROPERTIES><VALUE name=");
        {
            OkavelAudioProcessor p;
            EXPECT_EQ (p.get_ui_scale(), -1.0);
            // Unlike an unreadable file, a malformed one is not reported in the log.
            EXPECT_EQ (p.get_debug_text(), juce::String());
            p.set_ui_scale (1.0);
        }
        EXPECT_TRUE (settingsfile().loadFileAsString().contains ("UIScale"));
        settingsfile().deleteFile();
    }

    // Bytes that are not UTF-8 in the file (another program's key, a damaged disk): the file
    // reads, and what is written back is well-formed, the other key and the new scale in it.
    TEST (Settings, IllFormedUtf8InTheFileIsWrittenBackWellFormed)
    {
        settingsfile().getParentDirectory().createDirectory();
        // The odd bytes are overlong sequences, which UTF-8 forbids. The y after them also ends
        // the last hex escape; a letter from a to f there would be read as part of it.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                 "  <VALUE name=\"Other\" val=\"x\xf0\x80\xa4\xb8\xc0\xafy\"/>\n"
                                 "  <VALUE name=\"UIScale\" val=\"1.5\"/>\n</PROPERTIES>\n";
        // Written as raw bytes, because a trip through juce::String might alter the ill-formed
        // sequences before the processor sees them.
        settingsfile().replaceWithData (text.data(), text.size());
        {
            OkavelAudioProcessor p;
            EXPECT_EQ (p.get_ui_scale(), 1.5);
            p.set_ui_scale (2.0);
        }
        juce::MemoryBlock written;
        // Loaded as raw bytes too, so the check sees what is on disk and not a decoded copy.
        ASSERT_TRUE (settingsfile().loadFileAsData (written));
        EXPECT_TRUE (dovetail_is_valid_utf8 (static_cast<const char*> (written.getData()), written.getSize()));
        EXPECT_TRUE (written.toString().contains ("name=\"Other\"")) << written.toString();
        OkavelAudioProcessor q;
        EXPECT_EQ (q.get_ui_scale(), 2.0);
        settingsfile().deleteFile();
    }

    TEST (Settings, KeyIsCaseSensitive)
    {
        settingsfile().getParentDirectory().createDirectory();
        // The key differs from UIScale in case alone, and 2.0 is a usable scale, so ignoring case
        // would return 2.0.
        settingsfile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<PROPERTIES>\n  <VALUE name=\"uiscale\" val=\"2.0\"/>\n</PROPERTIES>\n");
        OkavelAudioProcessor p;
        EXPECT_EQ (p.get_ui_scale(), -1.0);
        settingsfile().deleteFile();
    }

    TEST (MessageLog, TwentyLinesOldestFirst)
    {
        OkavelAudioProcessor p;
        p.debug ("x");
        auto lines = juce::StringArray::fromLines (p.get_debug_text());
        // One message already gives 20 lines: 19 empty ones, then the message. The newest line
        // therefore stays at the bottom.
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
        // Line feeds stand between lines, not after the last one.
        EXPECT_FALSE (p.get_debug_text().endsWith ("\n"));
    }

    TEST (MessageLog, TimeStamps)
    {
        // juce::Time counts months from 0, so these are in January. The hour has no leading zero
        // and runs on a 24-hour clock, while minutes and seconds take two digits.
        const std::pair<juce::Time, const char*> cases[] = {
            { juce::Time (2026, 0, 1, 9, 5, 7), "9:05:07" },
            { juce::Time (2026, 0, 1, 14, 30, 59), "14:30:59" },
            { juce::Time (2026, 0, 1, 0, 0, 0), "0:00:00" },
        };
        for (const auto& [time, text] : cases)
            EXPECT_EQ (dovetail_dsp::timestamp (time), text);
    }
}

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/testview.h"

namespace
{
    juce::MemoryBlock savestate (OkavelAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void load (OkavelAudioProcessor& p, const juce::String& text) { p.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); }

    // A whole state of fresh programs with the given current program and monitor line.
    juce::String freshstate (int current, const juce::String& monitor)
    {
        juce::String text = "3\n" + juce::String (current) + "\n" + monitor + "\n";
        for (int i = 1; i <= 20; ++i)
            text << "Program " << i << "\n0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n";
        return text;
    }

    juce::String lastlogline (OkavelAudioProcessor& p)
    {
        return juce::StringArray::fromLines (p.get_debug_text())[19].fromFirstOccurrenceOf (" ", false, false);
    }

    TEST (SavedState, FreshInstanceWritesTheExactText)
    {
        OkavelAudioProcessor p;
        const auto block = savestate (p);
        juce::String expected = "3\n0\n0\n";
        for (int i = 1; i <= 20; ++i)
            expected << "Program " << i << "\n0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n";
        ASSERT_EQ (block.getSize(), expected.getNumBytesAsUTF8() + 1);
        EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData())), expected);
        EXPECT_EQ (juce::StringArray::fromLines (expected.trimEnd()).size(), 163);

        // Loading it into another fresh instance changes nothing.
        OkavelAudioProcessor q;
        q.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (savestate (q), block);
        EXPECT_TRUE (q.get_debug_text().isEmpty());
    }

    TEST (SavedState, RoundTripRestoresNamesValuesProgramAndMonitor)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (48000, 512);
        p.changeProgramName (3, "Kick");
        p.programs().setvalue (3, potwet, 0.9f);
        p.programs().setvalue (7, potfreq, 0.125f);
        p.setCurrentProgram (3);
        p.programs().glidestep();
        harness::set (p, "monitor", 1.0f);
        const auto saved = savestate (p);

        p.changeProgramName (3, "Other");
        p.programs().setvalue (3, potwet, 0.1f);
        harness::set (p, "monitor", 0.0f);
        p.setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_EQ (p.getProgramName (3), "Kick");
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_FLOAT_EQ (harness::get (p, "wet"), 0.9f);
        EXPECT_EQ (harness::get (p, "monitor"), 1.0f);
        EXPECT_EQ (savestate (p), saved);

        // No ramp after a load: the engine is at the loaded values from the first sample.
        std::vector<std::vector<float>> audio (2, std::vector<float> (1, 0.0f));
        harness::process (p, audio, 1);
        EXPECT_EQ (okaveltestview::value (p, potwet), 0.9f);
        EXPECT_EQ (okaveltestview::monitor (p), 1.0f);
        EXPECT_FALSE (okaveltestview::smoother (p, potwet).isramping());
        p.programs().endglide();
    }

    TEST (SavedState, OneProgramLayouts)
    {
        struct
        {
            const char* version;
            float threshold;
        } cases[] = { { "1", 0.497202f }, { "0", 0.845154f }, { "-4", 0.845154f } };
        for (const auto& c : cases)
        {
            OkavelAudioProcessor p;
            load (p, juce::String (c.version) + "\n0.5\n0.5\n0.17\n0.18\n0\n1\n1\n0.18\n");
            EXPECT_TRUE (p.get_debug_text().isEmpty()) << c.version;
            EXPECT_EQ (p.get_preset (0, ','), "3,0.5," + juce::String (c.threshold) + ",0.17,0.18,0,1,0.18,") << c.version;
            EXPECT_EQ (harness::get (p, "monitor"), 1.0f);
            EXPECT_EQ (p.getProgramName (0), "Program 1");
            EXPECT_EQ (p.getCurrentProgram(), 0);
        }

        // The values go into whichever program is current.
        OkavelAudioProcessor p;
        load (p, freshstate (5, "0"));
        ASSERT_EQ (p.getCurrentProgram(), 5);
        load (p, "0\n0.5\n0.07\n0.17\n0.18\n0\n0.5\n1\n0.18\n");
        EXPECT_NEAR (p.programs().value (5, potthreshold), 0.316228f, 1e-6f);
        EXPECT_EQ (harness::get (p, "monitor"), 0.0f) << "0.5 is off";
    }

    TEST (SavedState, VersionTwoReadsLikeThree)
    {
        OkavelAudioProcessor p;
        p.programs().setvalue (2, potdry, 0.25f);
        p.changeProgramName (2, "Bass");
        const auto saved = savestate (p);
        auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()));
        OkavelAudioProcessor q;
        load (q, "2" + text.substring (1));
        EXPECT_EQ (savestate (q), saved);
    }

    // A failed load changes nothing a later save would write: the programs, their names, the
    // current program and the monitor switch are as before it, so the host's next save keeps
    // the session. The parameters are sent again from the current program.
    TEST (SavedState, FailedLoadsChangeNothing)
    {
        auto prepared = [] (OkavelAudioProcessor& p) {
            p.prepareToPlay (48000, 512);
            p.changeProgramName (0, "Before");
            p.changeProgramName (1, "Untouched");
            p.programs().setvalue (1, potfreq, 0.9f);
            harness::set (p, "freq", 0.4f);
            harness::set (p, "monitor", 1.0f);
        };

        struct failure
        {
            const char* what;
            juce::String text;
        };
        const failure cases[] = {
            { "empty blob", "" },
            { "bad version", "x\n" },
            { "program out of range", "3\n20\n1\nA\n" },
            { "after the program and switch", "3\n5\n0\nAfter\n" },
            { "bad value after a name", "3\n0\n0\nAfter\n0.25\nabc\n" },
            { "not a number", "3\n0\n0\nAfter\n0.25\nnan\n" },
            { "infinity", "3\n0\n0\nAfter\ninf\n" },
            { "ends mid-line", "3\n0\n0\nAfter\n0.25\n0.0" },
            { "ends after a program", "3\n0\n0\nA\n0.1\n0.02\n0.17\n0.18\n0\n1\n0.18\n" },
            { "one-program layout cut short", "1\n0.5\n0.5\n0.17\n" },
        };
        for (const auto& c : cases)
        {
            OkavelAudioProcessor p;
            prepared (p);
            const auto before = savestate (p);
            load (p, c.text);
            EXPECT_EQ (savestate (p), before) << c.what;
            EXPECT_EQ (p.getProgramName (1), "Untouched") << c.what;
            EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.4f) << c.what << ": parameters follow the current program";
            EXPECT_GT (harness::get (p, "monitor"), 0.5f) << c.what;
            EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: ")) << c.what << ": " << lastlogline (p);
        }
    }

    // A UTF-8 byte-order mark is skipped; a blob that is the mark alone holds no state, and
    // reading it must not touch the byte after it (the blob is allocated at its exact size,
    // so AddressSanitizer sees any read past it).
    TEST (SavedState, ByteOrderMark)
    {
        OkavelAudioProcessor p;
        p.changeProgramName (0, "Before");
        const auto before = savestate (p);
        const std::vector<char> bom { '\xef', '\xbb', '\xbf' };
        p.setStateInformation (bom.data(), (int) bom.size());
        EXPECT_EQ (savestate (p), before);
        EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: ")) << lastlogline (p);

        const auto text = freshstate (3, "1");
        std::vector<char> marked (bom);
        marked.insert (marked.end(), text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
        p.setStateInformation (marked.data(), (int) marked.size());
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_EQ (p.getProgramName (0), "Program 1");
    }

    TEST (SavedState, MonitorThreshold)
    {
        for (auto [line, on] : { std::pair { "0.5", false }, std::pair { "0.51", true } })
        {
            OkavelAudioProcessor p;
            load (p, freshstate (0, line));
            EXPECT_EQ (harness::get (p, "monitor") > 0.5f, on) << line;
        }
    }

    // A failed load sends the switch again from the value the last load or parameter change
    // set, even when no block has run since to carry it into the monitor mix.
    TEST (SavedState, FailedLoadBeforeAnyBlockKeepsTheMonitorSwitch)
    {
        for (const auto* how : { "load", "parameter" })
            for (const auto* bad : { "", "junk\n" })
            {
                OkavelAudioProcessor p;
                p.prepareToPlay (48000, 512);
                if (juce::String (how) == "load")
                    load (p, freshstate (0, "1"));
                else
                    harness::set (p, "monitor", 1.0f);
                load (p, bad);
                EXPECT_GT (harness::get (p, "monitor"), 0.5f) << how << ", then \"" << bad << "\"";
                EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data")) << how;
            }
    }

    // A load ends a running program glide: the pots hold the loaded values and the glide
    // does not carry on from where the previous program left them.
    TEST (SavedState, LoadEndsARunningGlide)
    {
        OkavelAudioProcessor p;
        p.prepareToPlay (48000, 512);
        const auto saved = savestate (p);
        p.programs().setvalue (5, potfreq, 1.0f);
        p.setCurrentProgram (5);
        p.programs().glidestep();
        ASSERT_TRUE (okaveltestview::glidetimerrunning (p));
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FALSE (okaveltestview::glidetimerrunning (p));
        EXPECT_EQ (okaveltestview::glideprogress (p), 0.0f);
        const auto deadline = juce::Time::getMillisecondCounter() + 300;
        while (juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.58f);
        EXPECT_EQ (savestate (p), saved);

        // Automation after the load is stored in the loaded program again, and a later
        // program change glides as usual.
        harness::set (p, "freq", 0.3f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.3f);
        p.setCurrentProgram (5);
        EXPECT_TRUE (okaveltestview::glidetimerrunning (p));
    }

    // Bytes that are not UTF-8 (a corrupt or foreign blob, another program's clipboard) are
    // read, never walked past.
    TEST (SavedState, InvalidUtf8IsRepaired)
    {
        OkavelAudioProcessor p;
        std::string blob = "3\n0\n0\nBad \xff\xd6name\n0.5\n0.02\n0.17\n0.18\n0\n1\n0.18\n";
        for (int i = 2; i <= 20; ++i)
            blob += "Program " + std::to_string (i) + "\n0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n";
        p.setStateInformation (blob.data(), (int) blob.size());
        EXPECT_EQ (p.getProgramName (0), juce::String (juce::CharPointer_UTF8 ("Bad \xc3\xbf\xc3\x96"
                                                                               "name")))
            << "read as 8-bit characters";
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.5f);

        // Preset text may come from any application's clipboard.
        const char preset[] = "3,0.5,\xff"
                              "0.5,0.1,0.1,0.1,0.1,0.1,\xf0";
        const auto text = juce::String::fromUTF8 (preset, (int) sizeof (preset) - 1);
        EXPECT_FALSE (p.is_valid_preset_string (text, ','));
        p.set_preset (text, 0, ',', true);
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.5f) << "the third field does not read: restored";
    }

    // Sequences JUCE's own check lets through (overlong forms, surrogates, lead bytes with
    // continuations that decode to another length) made a name that the writer miscounted:
    // the written state lost its last bytes and its zero, and could not be loaded again.
    TEST (SavedState, IllFormedUtf8NamesStillWriteTheWholeState)
    {
        // Found by the state fuzzer: names with F0/F1 sequences, and a load that fails.
        juce::MemoryOutputStream decoded;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (
            decoded, "MwoxCjHxpIC4MifxuICkMfGApLgy8aSAuPGkgLgyJ/"
                     "GkgLgy8YCkuDLxpIC4MjIKMQoxCjEKMQoxCjMKMQoxCjMKMQoxCjEKMQoxCjEKODsrMQoyCjExCjEKMQoxCjExCjExCjEKMwoxLQoxCjMKMQoxCjEKMwoxCjEKMQoxC"
                     "jMKMQoxCjEKMfGkgLgyJ/G4gKQ18YCkuDLxpIC48aSAuDIn8aSAuDLwgKS4MvGkgLgyMjEKMQoKMQoxCjEKMwoxCjEKMwoxCgoz"));
        const auto found = decoded.getMemoryBlock();
        ASSERT_EQ (found.getSize(), 201u);

        // Overlong slashes of two, three and four bytes and a surrogate, in a whole state.
        std::string named = "3\n0\n0\nx\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf\xed\xa0\x80y\n";
        for (int k = 0; k < 7; ++k)
            named += "0.5\n";
        for (int i = 2; i <= 20; ++i)
            named += "Program " + std::to_string (i) + "\n0.58\n0.02\n0.17\n0.18\n0\n1\n0.18\n";

        struct input
        {
            const char* what;
            juce::MemoryBlock bytes;
        };
        const input inputs[] = {
            { "the fuzzer's input", found },
            { "overlong forms and a surrogate in a name", juce::MemoryBlock (named.data(), named.size()) },
        };
        for (const auto& in : inputs)
        {
            OkavelAudioProcessor p;
            p.setStateInformation (in.bytes.getData(), (int) in.bytes.getSize());
            const auto state = savestate (p);
            const auto* bytes = static_cast<const char*> (state.getData());
            ASSERT_EQ (bytes[state.getSize() - 1], 0) << in.what;
            EXPECT_EQ (std::strlen (bytes), state.getSize() - 1) << in.what << ": one zero byte, at the end";
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes, (int) state.getSize())) << in.what;
            EXPECT_EQ (juce::StringArray::fromLines (juce::String::fromUTF8 (bytes)).size(), 164) << in.what << ": 163 lines and the empty rest";

            OkavelAudioProcessor q;
            const auto logbefore = q.get_debug_text();
            q.setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (q.get_debug_text(), logbefore) << in.what << ": the written state loads";
            EXPECT_EQ (savestate (q), state) << in.what;
        }

        // The fuzzer's input fails partway: the programs keep their names.
        OkavelAudioProcessor p;
        p.setStateInformation (found.getData(), (int) found.getSize());
        EXPECT_EQ (p.getProgramName (0), "Program 1");
        EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: "));

        // The overlong name loads, each byte outside a well-formed sequence as U+FFFD.
        OkavelAudioProcessor q;
        q.setStateInformation (named.data(), (int) named.size());
        const auto repaired = q.getProgramName (0);
        EXPECT_TRUE (repaired.startsWithChar ('x') && repaired.endsWithChar ('y')) << repaired;
        EXPECT_EQ (repaired.length(), 2 + 12) << "one U+FFFD per byte: " << repaired;
        EXPECT_FALSE (repaired.containsChar ('/')) << "an overlong slash stays no slash";

        // A name a host sets goes through the same repair.
        q.changeProgramName (3, juce::String (juce::CharPointer_UTF8 ("\xc0\xafhost")));
        EXPECT_EQ (q.getProgramName (3), juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xef\xbf\xbdhost")));
    }

    // Preset text is repaired the same way: an overlong digit (C0 B0 decodes to "0") is no digit.
    TEST (PresetText, OverlongDigitsAreRefused)
    {
        OkavelAudioProcessor p;
        const auto text = juce::String (juce::CharPointer_UTF8 ("3,\xc0\xb0.5,0.02,0.17,0.18,0,1,0.18,"));
        EXPECT_FALSE (p.is_valid_preset_string (text, ','));
        p.set_preset (text, 0, ',', true);
        EXPECT_FLOAT_EQ (p.programs().value (0, potfreq), 0.58f);
        EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: ")) << lastlogline (p);
    }

    TEST (SavedState, NamesNeverBreakTheFormat)
    {
        OkavelAudioProcessor p;
        p.programs().rename (2, "Line\nfeed");
        const auto saved = savestate (p);
        OkavelAudioProcessor q;
        q.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (q.get_debug_text().isEmpty());
        EXPECT_EQ (q.getProgramName (2), "Line feed");
        EXPECT_EQ (q.getProgramName (3), "Program 4");
    }
}

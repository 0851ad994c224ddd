#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/dovetail_utf8.h"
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

    // The lines of a state's text, counted from 1 (the last line feed ends the last line).
    juce::StringArray statelines (const juce::MemoryBlock& state)
    {
        juce::StringArray lines;
        auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()));
        for (int end; (end = text.indexOfChar ('\n')) >= 0; text = text.substring (end + 1))
            lines.add (text.substring (0, end));
        return lines;
    }

    // "line N: "x", expected "y"" for each line that differs.
    std::string linesthatdiffer (const juce::StringArray& lines, const juce::StringArray& expected)
    {
        std::string differences;
        for (int i = 0; i < std::max (lines.size(), expected.size()); ++i)
            if (lines[i] != expected[i] || i >= lines.size() || i >= expected.size())
                differences +=
                    "line " + std::to_string (i + 1) + ": \"" + lines[i].toStdString() + "\", expected \"" + expected[i].toStdString() + "\"\n";
        return differences;
    }

    // A program's name line and its seven value lines.
    juce::String programtext (const juce::String& name, const juce::StringArray& values) { return name + "\n" + values.joinIntoString ("\n") + "\n"; }

    const juce::StringArray somevalues { "0.11", "0.22", "0.33", "0.44", "0.55", "0.66", "0.77" };
    const juce::StringArray othervalues { "0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3" };

    // A line of the saved state that the load set, by line number (the writer's 163 lines).
    struct setline
    {
        int line;
        juce::String text;
    };

    std::vector<setline> programlines (int program, const juce::String& name, const juce::StringArray& values)
    {
        std::vector<setline> lines { { 4 + 8 * program, name } };
        for (int k = 0; k < values.size(); ++k)
            lines.push_back ({ 5 + 8 * program + k, values[k] });
        return lines;
    }

    // Counts the parameter changes sent to the host, by parameter index.
    struct sentparameters : juce::AudioProcessorListener
    {
        std::vector<int> sent = std::vector<int> (parametercount, 0);
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++sent[(size_t) index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // A load that fails at a line keeps every field read before that line and leaves every
    // later one as it was; the data ending right after a program's last value makes the next
    // name empty and fails on the value after it. Then, failed or not, the parameters are sent
    // again from the current program.
    TEST (SavedState, FailedLoadsKeepWhatTheyRead)
    {
        // Old values that differ from the defaults, so a field the load must not reach shows.
        auto prepared = [] (OkavelAudioProcessor& p) {
            p.prepareToPlay (48000, 512);
            p.changeProgramName (0, "Before");
            p.changeProgramName (1, "Untouched");
            p.programs().setvalue (1, potfreq, 0.9f);
            p.changeProgramName (2, "Third before");
            p.programs().setvalue (2, potwet, 0.625f);
            p.programs().setvalue (6, potrelease, 0.375f);
            p.programs().setvalue (4, potdry, 0.125f);
            harness::set (p, "freq", 0.4f);
            harness::set (p, "monitor", 1.0f);
        };

        juce::String sixprograms;
        std::vector<setline> sixprogramlines;
        for (int program = 0; program < 6; ++program)
        {
            const auto name = "Loaded " + juce::String (program + 1);
            sixprograms << programtext (name, program % 2 == 0 ? somevalues : othervalues);
            for (const auto& l : programlines (program, name, program % 2 == 0 ? somevalues : othervalues))
                sixprogramlines.push_back (l);
        }
        auto join = [] (std::initializer_list<std::vector<setline>> parts) {
            std::vector<setline> all;
            for (const auto& part : parts)
                all.insert (all.end(), part.begin(), part.end());
            return all;
        };

        const struct
        {
            const char* what;
            juce::String text;
            std::vector<setline> set;      // every line of the saved state that differs from before
            const char* message = nullptr; // what the log says after "Error loading saved data: ", where it matters
        } cases[] = {
            { "empty blob", "", {} },
            { "bad version", "x\n", {} },
            { "program out of range", "3\n20\n1\nA\n", {} },
            { "after the program and switch", "3\n5\n0\nAfter\n", { { 2, "5" }, { 3, "0" }, { 4, "After" } } },
            { "bad value after a name", "3\n0\n0\nAfter\n0.25\nabc\n", { { 3, "0" }, { 4, "After" }, { 5, "0.25" } } },
            { "not a number", "3\n0\n0\nAfter\n0.25\nnan\n", { { 3, "0" }, { 4, "After" }, { 5, "0.25" } } },
            { "infinity", "3\n0\n0\nAfter\ninf\n", { { 3, "0" }, { 4, "After" } } },
            { "ends mid-line", "3\n0\n0\nAfter\n0.25\n0.0", { { 3, "0" }, { 4, "After" }, { 5, "0.25" } }, "the data ends in the middle of line 6" },
            { "ends in a name", "3\n0\n0\nAft", { { 3, "0" } } },
            { "ends after program 1's values", "3\n0\n0\n" + programtext ("A", somevalues),
              join ({ { { 3, "0" } }, programlines (0, "A", somevalues), { { 12, "" } } }), "the data ends before line 12" },
            { "ends after program 2's values", "3\n1\n0\n" + programtext ("First", somevalues) + programtext ("Second", othervalues),
              join ({ { { 2, "1" }, { 3, "0" } }, programlines (0, "First", somevalues), programlines (1, "Second", othervalues), { { 20, "" } } }),
              "the data ends before line 20" },
            { "fails on a value line in program 7",
              "3\n4\n1\n" + sixprograms + "Seventh\n0.11\n0.22\n0.33\nabc\n" + programtext ("Eighth", somevalues),
              join ({ { { 2, "4" } }, sixprogramlines, { { 52, "Seventh" }, { 53, "0.11" }, { 54, "0.22" }, { 55, "0.33" } } }) },
            { "one-program layout cut short", "1\n0.5\n0.5\n0.17\n", { { 5, "0.5" }, { 6, "0.497202" }, { 7, "0.17" } } },
        };
        for (const auto& c : cases)
        {
            OkavelAudioProcessor p;
            prepared (p);
            auto expected = statelines (savestate (p));
            ASSERT_EQ (expected.size(), 163);
            for (const auto& l : c.set)
                expected.set (l.line - 1, l.text);

            sentparameters host;
            p.addListener (&host);
            load (p, c.text);
            p.removeListener (&host);

            EXPECT_EQ (linesthatdiffer (statelines (savestate (p)), expected), "") << c.what;
            EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: ")) << c.what << ": " << lastlogline (p);
            if (c.message != nullptr)
            {
                EXPECT_EQ (lastlogline (p), "Error loading saved data: " + juce::String (c.message)) << c.what;
            }
            for (int i = 0; i < parametercount; ++i)
                EXPECT_GE (host.sent[(size_t) i], 1) << c.what << ": " << parametertable[(size_t) i].id << " sent again";
            const int current = p.getCurrentProgram();
            for (const potindex k : allpots)
                EXPECT_FLOAT_EQ (harness::get (p, potfacts (k).id), p.programs().value (current, k)) << c.what << ": " << potfacts (k).id;
            EXPECT_EQ (harness::get (p, "monitor"), expected[2] == "1" ? 1.0f : 0.0f) << c.what;
        }
    }

    // The load's outcome and the host's restore: the same reading, the log line made of the
    // outcome, and the LV2 wrapper's question answered from it.
    TEST (SavedState, LoadReturnsWhatTheHostsRestoreLogs)
    {
        const struct
        {
            const char* what;
            juce::String text;
        } cases[] = {
            { "whole state", freshstate (4, "1") },
            { "one-program layout", "1\n0.5\n0.5\n0.17\n0.18\n0\n1\n1\n0.18\n" },
            { "empty", "" },
            { "program out of range", "3\n20\n1\nA\n" },
            { "bad value", "3\n2\n0\nAfter\n0.25\nabc\n" },
            { "ends mid-line", "3\n0\n0\nAfter\n0.25\n0.0" },
        };
        for (const auto& c : cases)
        {
            OkavelAudioProcessor byhost, direct;
            load (byhost, c.text);
            const auto failure = direct.loadstate (c.text.toRawUTF8(), (int) c.text.getNumBytesAsUTF8());

            EXPECT_EQ (savestate (direct), savestate (byhost)) << c.what;
            EXPECT_TRUE (direct.get_debug_text().isEmpty()) << c.what << ": the caller decides what to say";
            EXPECT_EQ (byhost.get_debug_text().isEmpty(), ! failure.has_value()) << c.what;
            if (failure)
            {
                EXPECT_EQ (lastlogline (byhost), OkavelAudioProcessor::loadfailuremessage (*failure)) << c.what;
            }
            EXPECT_EQ (byhost.wasLastStateAccepted(), ! failure.has_value()) << c.what;
            EXPECT_EQ (direct.wasLastStateAccepted(), ! failure.has_value()) << c.what;
        }

        // Acceptance follows the last load, not the first failure.
        OkavelAudioProcessor p;
        load (p, "x\n");
        EXPECT_FALSE (p.wasLastStateAccepted());
        load (p, freshstate (0, "0"));
        EXPECT_TRUE (p.wasLastStateAccepted());
    }

    // Names that are not UTF-8 in a load that fails partway: the programs read before the
    // failure keep them, repaired, and the state written afterwards is whole and loads again.
    TEST (SavedState, PartlyLoadedIllFormedNamesWriteAWholeState)
    {
        std::string text = "3\n2\n0\n";
        text += "One\n0.1\n0.1\n0.1\n0.1\n0.1\n0.1\n0.1\n";
        text += "Two\n0.2\n0.2\n0.2\n0.2\n0.2\n0.2\n0.2\n";
        // Forms JUCE's own check lets through: overlong slashes and a surrogate.
        text += "Three \xc0\xaf\xe0\x80\xaf\n0.3\n0.3\n0.3\n0.3\n0.3\n0.3\n0.3\n";
        text += "Four \xed\xa0\x80\xf0\x80\x80\xaf\n0.4\n0.4\n0.4\n0.4\n0.4\n0.4\n0.4\n";
        text += "Five\n0.5\n0.5\nbad\n";
        OkavelAudioProcessor p;
        p.setStateInformation (text.data(), (int) text.size());
        EXPECT_TRUE (lastlogline (p).startsWith ("Error loading saved data: "));
        EXPECT_EQ (p.getCurrentProgram(), 2);
        for (const auto& [program, start] : { std::pair { 2, "Three " }, std::pair { 3, "Four " } })
        {
            const auto name = p.getProgramName (program);
            EXPECT_TRUE (name.startsWith (start) && name.containsChar (0xfffd)) << name;
            EXPECT_FALSE (name.containsChar ('/')) << "an overlong slash stays no slash";
        }
        EXPECT_EQ (p.getProgramName (4), "Five");
        EXPECT_FLOAT_EQ (p.programs().value (4, potthreshold), 0.5f);
        EXPECT_FLOAT_EQ (p.programs().value (4, potattack), 0.17f) << "the failing line keeps the old value";
        EXPECT_EQ (p.getProgramName (5), "Program 6");
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.3f) << "the parameters follow the loaded current program";

        const auto state = savestate (p);
        const auto* bytes = static_cast<const char*> (state.getData());
        ASSERT_GT (state.getSize(), 0u);
        EXPECT_EQ (bytes[state.getSize() - 1], 0);
        EXPECT_EQ (std::strlen (bytes), state.getSize() - 1) << "one zero byte, at the end";
        EXPECT_TRUE (dovetail_is_valid_utf8 (bytes, state.getSize() - 1));
        EXPECT_EQ (statelines (state).size(), 163);

        OkavelAudioProcessor q;
        q.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (q.get_debug_text().isEmpty()) << q.get_debug_text();
        EXPECT_EQ (savestate (q), state);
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

        // The fuzzer's input fails on an empty value line in program 6, after that program's
        // ill-formed name: the names before the failure are loaded, repaired; the later ones stay.
        OkavelAudioProcessor p;
        p.setStateInformation (found.getData(), (int) found.getSize());
        EXPECT_EQ (p.getProgramName (0), "1");
        EXPECT_TRUE (p.getProgramName (5).containsChar (0xfffd)) << p.getProgramName (5);
        EXPECT_EQ (p.getProgramName (6), "Program 7");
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

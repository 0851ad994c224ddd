/*
 * Checks preset text, the separated numbers that get_preset writes from a program and that
 * set_preset and loadpresettext read back. Values go from a program to six-digit decimals, and
 * from text into a program and, if that program is the current one, on to the parameters, which
 * clamp them. A failed load must leave both program and parameters as they were. Tests that need a
 * processor build their own, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "framework/dovetail_numbers.h"
#include "tests/support/harness.h"

namespace
{
    // A leading number, then seven values in potindex order: frequency first, threshold second,
    // lowpass fifth and wet last. The closing separator belongs to the text; the validity check
    // refuses a line without it.
    const juce::String defaulttext = "3,0.58,0.02,0.17,0.18,0,1,0.18,";

    TEST (PresetText, WritesTheDefaultProgram)
    {
        OkavelAudioProcessor p;
        EXPECT_EQ (p.get_preset (0, ','), defaulttext);
        // Writes straight into program 0, past the parameters. Six significant digits turn
        // 0.123456789 into 0.123457.
        p.programs().setvalue (0, potfreq, 0.123456789f);
        p.programs().setvalue (0, potthreshold, 0.00001f);
        EXPECT_EQ (p.get_preset (0, ';'), "3;0.123457;1e-05;0.17;0.18;0;1;0.18;");
    }

    TEST (PresetText, FormatIsPrintfG)
    {
        // Six significant digits, trailing zeros dropped; exponent form starts below 1e-4 and at
        // 1e6. So 0.0001 stays plain and 0.00001 becomes 1e-05, while 1234567 is rounded to
        // 1.23457e+06.
        const std::pair<float, const char*> cases[] = {
            { 0.0f, "0" },
            { 1.0f, "1" },
            { -0.5f, "-0.5" },
            { 0.0001f, "0.0001" },
            { 0.00001f, "1e-05" },
            { 123456.0f, "123456" },
            { 1234567.0f, "1.23457e+06" },
            { 0.58f, "0.58" },
            { 1.0f / 3.0f, "0.333333" },
        };
        for (const auto& [v, text] : cases)
            EXPECT_EQ (dovetail_numbers::formatg (v), text);
    }

    TEST (PresetText, RoundTripsAndReadsDespiteWhiteSpace)
    {
        OkavelAudioProcessor p;
        const float values[] = { 0.1234567f, 0.5f, 0.999999f, 0.000123f, 1.0f, 0.0f, 0.42f };
        for (int i = 0; i < 7; ++i)
            p.programs().setvalue (3, potindex { i }, values[i]);
        const auto text = p.get_preset (3, ',');
        p.set_preset (" \t" + text + "\n", 5, ',', true);
        // Six digits lose at most a relative 5e-6: 0.1234567 comes back as 0.123457, off by 3e-7
        // where 6.2e-7 is allowed. For 0 the tolerance is 0, so it must return exactly.
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR (p.programs().value (5, potindex { i }), values[i], std::abs (values[i]) * 5e-6f);
        EXPECT_TRUE (p.get_debug_text().isEmpty());

        // Another program: no parameter moves.
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.58f);
    }

    TEST (PresetText, CurrentProgramSendsItsValuesToTheParameters)
    {
        OkavelAudioProcessor p;
        // Program 0 is the current one, so loading it also moves the parameters; the wet value 5
        // is beyond their range and arrives as 1.
        p.set_preset ("2,0.25,0.02,0.17,0.18,0,1,5,", 0, ',', true);
        EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.25f);
        EXPECT_FLOAT_EQ (harness::get (p, "wet"), 1.0f) << "the parameter clamps";

        p.set_preset ("99,0.5,0.02,0.17,0.18,0,1,5,", 4, ',', true);
        EXPECT_FLOAT_EQ (p.programs().value (4, potwet), 5.0f) << "another program keeps what it read";
        EXPECT_FLOAT_EQ (p.programs().value (4, potfreq), 0.5f);
    }

    // Any failure leaves the program exactly as it was, and says so only when asked.
    TEST (PresetText, FailuresRestoreTheProgram)
    {
        // Reasons to fail: a word for a number, too few values, a non-numeric leading field, nan,
        // inf, a number beyond float's range (1e99), empty text, an empty field. Several have good
        // values before the bad one, so a load that stored while reading would leave 0.5 behind.
        const char* broken[] = {
            "3,abc,0.02,0.17,0.18,0,1,0.18,",  "3,",
            "x,0.5,0.5,0.5,0.5,0.5,0.5,0.5,",  "3,0.5,0.5,nan,0.5,0.5,0.5,0.5,",
            "3,0.5,0.5,0.5,inf,0.5,0.5,0.5,",  "3,0.5,0.5,0.5,0.5,",
            "3,0.5,1e99,0.5,0.5,0.5,0.5,0.5,", "",
            "3,0.5,,0.5,0.5,0.5,0.5,0.5,",
        };
        for (const char* text : broken)
        {
            OkavelAudioProcessor p;
            // Moves frequency off its default, so that a fall back to defaults would show.
            harness::set (p, "freq", 0.3f);
            const auto before = p.get_preset (0, ',');

            p.set_preset (text, 0, ',', false);
            EXPECT_EQ (p.get_preset (0, ','), before) << text;
            EXPECT_FLOAT_EQ (harness::get (p, "freq"), 0.3f) << text;
            EXPECT_TRUE (p.get_debug_text().isEmpty()) << text;

            p.set_preset (text, 0, ',', true);
            EXPECT_EQ (p.get_preset (0, ','), before) << text;
            // The log text has 20 lines, the newest last. Cutting through the first space drops
            // the prefix before the message.
            const auto lines = juce::StringArray::fromLines (p.get_debug_text());
            ASSERT_EQ (lines.size(), 20);
            EXPECT_TRUE (lines[19].fromFirstOccurrenceOf (" ", false, false).startsWith ("Error loading saved data: ")) << lines[19];
        }
    }

    // The load's outcome: the failure the log line is made of, and the values as the text has
    // them, which the current program holds only as the parameters clamp them.
    TEST (PresetText, LoadReturnsItsOutcome)
    {
        OkavelAudioProcessor p;
        const auto load = p.loadpresettext ("3,0.25,0.02,0.17,0.18,-0.5,1,5.00,", 0, ',');
        // The streamed dereference runs only when the expectation fails, so on success the empty
        // optional is not touched.
        EXPECT_FALSE (load.failure.has_value()) << *load.failure;
        const float asread[] = { 0.25f, 0.02f, 0.17f, 0.18f, -0.5f, 1.0f, 5.0f };
        for (int k = 0; k < potcount; ++k)
            EXPECT_FLOAT_EQ (load.values[(size_t) k], asread[k]) << k;
        EXPECT_EQ (load.fields[(size_t) potwet], "5.00");
        EXPECT_FLOAT_EQ (p.programs().value (0, potwet), 1.0f);
        EXPECT_FLOAT_EQ (p.programs().value (0, potlowpass), 0.0f);

        for (const char* text : { "3,abc,0.02,0.17,0.18,0,1,0.18,", "3,0.5,0.5,", "" })
        {
            // The same text goes through both entry points: loadpresettext returns the failure
            // without logging it, set_preset logs it, and the messages must agree.
            OkavelAudioProcessor logged, direct;
            const auto before = direct.get_preset (0, ',');
            const auto failure = direct.loadpresettext (text, 0, ',').failure;
            logged.set_preset (text, 0, ',', true);

            ASSERT_TRUE (failure.has_value()) << text;
            EXPECT_EQ (direct.get_preset (0, ','), before) << text;
            EXPECT_TRUE (direct.get_debug_text().isEmpty()) << text;
            EXPECT_EQ (juce::StringArray::fromLines (logged.get_debug_text())[19].fromFirstOccurrenceOf (" ", false, false),
                       OkavelAudioProcessor::loadfailuremessage (*failure))
                << text;
        }

        // Program indices end at programcount - 1, so this is the first one past the end.
        EXPECT_TRUE (p.loadpresettext (defaulttext, programcount, ',').failure.has_value()) << "no such program";
    }

    TEST (PresetText, ValidityTest)
    {
        OkavelAudioProcessor p;
        // Validity is about form, not completeness: "3," passes here although loading it fails for
        // want of values. Outer white space is ignored.
        const std::pair<juce::String, bool> cases[] = {
            { defaulttext, true },
            { defaulttext.dropLastCharacters (1), false },
            { ",3,0.58,", false },
            { "3,1e-05,0.02,0.17,0.18,0,1,0.18,", true },
            { "3,", true },
            { " " + defaulttext + "\n", true },
            { "", false },
            { "   ", false },
            { "3,-0.5,", true },
            { "3,1E-05,+0.5,1e+06,", true },
            // The reader's other forms are not the writer's: the letters stay refused.
            { "3,inf,", false },
            { "3,nan,", false },
            { "3,0x1p-3,", false },
        };
        for (const auto& [text, valid] : cases)
            EXPECT_EQ (p.is_valid_preset_string (text, ','), valid) << text;
    }

    // Whatever Copy preset writes, Paste preset must take back: every magnitude the writer
    // gives in exponent form, small and large, negative too.
    TEST (PresetText, EveryWrittenTextIsValidAndReadsBack)
    {
        const float values[] = { 4.62231e-06f, 3.16e-05f, 0.0001f, 0.00009999f, 1e-38f, 1e-45f, -2e-07f, 1234567.0f, -3e+20f, 0.0f, 1.0f };
        for (const float v : values)
        {
            OkavelAudioProcessor writer, reader;
            // Release alone carries the value. Program 1 is not the current one, so no parameter
            // clamps the negative or large values.
            for (const potindex k : allpots)
                writer.programs().setvalue (1, k, k == potrelease ? v : 0.5f);
            const auto text = writer.get_preset (1, ',');
            EXPECT_TRUE (writer.is_valid_preset_string (text, ',')) << text;
            reader.set_preset (text, 1, ',', true);
            // Compares text, not floats: digits past the sixth are lost, but writing again must
            // give the same line.
            EXPECT_EQ (reader.get_preset (1, ','), text);
            EXPECT_TRUE (reader.get_debug_text().isEmpty()) << text << ": " << reader.get_debug_text();
        }
    }

    TEST (PresetText, FrameworkDefaults)
    {
        // The smallest concrete processor on dovetail_dsp: it fills in JUCE's pure virtual methods
        // and leaves get_preset and set_preset alone, so the calls below reach the base class.
        struct bare : dovetail_dsp
        {
            bare() : dovetail_dsp (BusesProperties(), nullptr) {}
            const juce::String getName() const override { return "bare"; }
            void prepareToPlay (double, int) override {}
            void releaseResources() override {}
            void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
            using juce::AudioProcessor::processBlock;
            double getTailLengthSeconds() const override { return 0; }
            bool acceptsMidi() const override { return false; }
            bool producesMidi() const override { return false; }
            juce::AudioProcessorEditor* createEditor() override { return nullptr; }
            bool hasEditor() const override { return false; }
            int getNumPrograms() override { return 1; }
            int getCurrentProgram() override { return 0; }
            void setCurrentProgram (int) override {}
            const juce::String getProgramName (int) override { return {}; }
            void changeProgramName (int, const juce::String&) override {}
            void getStateInformation (juce::MemoryBlock&) override {}
            void setStateInformation (const void*, int) override {}
            void parameterChanged (const juce::String&, float) override {}
        } b;
        EXPECT_EQ (b.get_preset (0, ','), "[NOT IMPLEMENTED]");
        b.set_preset (defaulttext, 0, ',', true);
        EXPECT_TRUE (b.get_debug_text().isEmpty());
    }
}

// okavel-render, run as a user would run it: preset files and the factory presets.
#include <cmath>
#include <vector>

#include "plugin/factorypresets.h"
#include "tests/render/clifixture.h"

namespace
{
    using namespace rendercli;

    // The preset library: each file loads as the editor's paste reads it, and each sounds
    // unlike the others and unlike the defaults.
    TEST_F (Cli, PresetLibraryLoadsAndEachSoundsItsOwn)
    {
        // Takes only .txt files directly in the folder, without descending. Nothing below depends
        // on the order in which they are found.
        const auto files = juce::File (OKAVEL_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.txt");
        // A wrong folder would give an empty list, and the loops below would then pass having
        // checked no preset.
        ASSERT_GE (files.size(), 4);
        std::vector<std::pair<juce::String, juce::AudioBuffer<float>>> renders;
        // The first entry runs without --preset, so the pairwise comparison further down also sets
        // every preset against the defaults.
        renders.push_back ({ "defaults", {} });
        for (const auto& file : files)
            renders.push_back ({ file.getFullPathName(), {} });

        // audio is bound by reference because this loop fills it in; the buffers are compared only
        // once all renders are done.
        for (auto& [preset, audio] : renders)
        {
            const auto out = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.txt");
            juce::StringArray args {
                input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--save-state", state.getFullPathName()
            };
            if (preset != "defaults")
                args.addArray (juce::StringArray { "--preset", preset });
            const auto r = run (args);
            ASSERT_EQ (r.code, 0) << preset << ": " << r.output;
            // Read into memory now, because the next pass overwrites out.wav.
            audio = read (out);

            // The program holds exactly what the file says, as a paste would leave it.
            OkavelAudioProcessor p;
            juce::MemoryBlock blob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            blob.append ("", 1);
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            // For the "defaults" entry this stays as constructed, so the loop over parametertable
            // then checks that a run without a preset saves the default values.
            OkavelAudioProcessor pasted;
            if (preset != "defaults")
            {
                const auto text = juce::File (preset).loadFileAsString();
                ASSERT_TRUE (pasted.is_valid_preset_string (text, ',')) << preset;
                pasted.set_preset (text, 0, ',', true);
                EXPECT_EQ (pasted.get_debug_text(), juce::String()) << preset;
                // This compares text, not numbers: a preset file has to be spelled as get_preset
                // writes it, not merely hold equal values. Only white space at its ends is
                // forgiven.
                EXPECT_EQ (p.get_preset (p.getCurrentProgram(), ','), text.trim()) << preset;
            }
            // Goes through the table, so a parameter added there is covered without a change here.
            for (const auto& row : parametertable)
                EXPECT_EQ (p.parameters().getParameter (row.id)->getValue(), pasted.parameters().getParameter (row.id)->getValue())
                    << preset << " " << row.id;
        }

        // Audibly different: the difference between any two renders is within 20 dB of the
        // quieter render's own sub (what Okavel added to the input).
        auto rms = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* minus) {
            // Summed in double, since many small squares are added. With minus null this is the
            // plain RMS of a, otherwise the RMS of the difference, and minus then needs at least
            // as many channels and samples as a.
            double sum = 0;
            for (int c = 0; c < a.getNumChannels(); ++c)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    const double d = a.getSample (c, i) - (minus != nullptr ? minus->getSample (c, i) : 0.0f);
                    sum += d * d;
                }
            // The mean is taken over all channels together: 2 channels of 48000 samples divide by
            // 96000.
            return std::sqrt (sum / (a.getNumChannels() * a.getNumSamples()));
        };
        const auto in = read (input);
        // Subtracts the input by adding it with a gain of -1. Where a preset sets Dry below 1, the
        // rest also holds the input's lost share: at a Dry of 0.631 that is -0.369 of the input
        // along with the sub.
        auto added = [&] (const juce::AudioBuffer<float>& a) {
            // Works on a copy, because the stored render is still needed for the other pairs.
            juce::AudioBuffer<float> copy (a);
            for (int c = 0; c < a.getNumChannels(); ++c)
                copy.addFrom (c, 0, in, c, 0, a.getNumSamples(), -1.0f);
            return rms (copy, nullptr);
        };
        // Starting j at i + 1 takes each pair once and no render against itself; five renders give
        // ten pairs.
        for (size_t i = 0; i < renders.size(); ++i)
            for (size_t j = i + 1; j < renders.size(); ++j)
            {
                const auto& [a, first] = renders[i];
                const auto& [b, second] = renders[j];
                const double difference = rms (first, &second);
                const double quieter = std::min (added (first), added (second));
                // -20 dB is a ratio of 0.1. A difference of 0.02 against a sub of 0.1 is about -14
                // dB and passes; 0.005 is about -26 dB and fails. Identical renders give minus
                // infinity, which fails as well.
                EXPECT_GT (20.0 * std::log10 (difference / quieter), -20.0) << a << " against " << b;
            }
    }

    // Preset text as Copy preset writes values below 1e-4, in exponent form, and the other
    // spellings of a number the editor's paste takes: the renderer and the LV2 preset tool
    // read them as the paste does.
    TEST_F (Cli, PresetTextInExponentFormLoads)
    {
        // Attack is the fourth value of the text and Wet the eighth. The second entry adds a
        // capital E, a plus sign and a final newline to the first; the third uses signs and
        // exponents on ordinary values, so 1e+00 must read as 1.
        const struct
        {
            const char* text;
            float attack, wet;
        } cases[] = {
            { "3,0.58,0.02,4.62231e-06,0.18,0,1,3.16e-05,", 4.62231e-06f, 3.16e-05f },
            { "3,0.58,0.02,4.62231E-06,0.18,0,1,+3.16E-05,\n", 4.62231e-06f, 3.16e-05f },
            { "+3,+0.58,2e-2,1e+00,0.18,0,1,0.5,", 1.0f, 0.5f },
        };
        const auto out = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.txt");
        const auto preset = folder.getChildFile ("tiny.txt"), bundle = folder.getChildFile ("presets.lv2");
        for (const auto& c : cases)
        {
            // The file keeps its name for every entry, because the tool's output below is looked
            // up as tiny.ttl.
            preset.replaceWithText (c.text);
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset.getFullPathName(),
                                  "--save-state", state.getFullPathName() });
            ASSERT_EQ (r.code, 0) << c.text << ": " << r.output;
            OkavelAudioProcessor p;
            juce::MemoryBlock blob;
            ASSERT_TRUE (state.loadFileAsData (blob));
            blob.append ("", 1);
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            // The tolerance scales with the value. A fixed 1e-6 would be almost a quarter of
            // 4.62231e-06 and would let a badly read number through. A reader that stopped at the
            // "e" would give 4.62231 and fail.
            EXPECT_NEAR (p.programs().value (p.getCurrentProgram(), potattack), c.attack, 1e-6f * c.attack) << c.text;
            EXPECT_NEAR (p.programs().value (p.getCurrentProgram(), potwet), c.wet, 1e-6f * c.wet) << c.text;

            // The LV2 preset tool: its bundle gives Wet as a gain on its control port.
            bundle.deleteRecursively();
            juce::ChildProcess tool;
            ASSERT_TRUE (tool.start (juce::StringArray { OKAVEL_MAKE_LV2_PRESETS_BIN, bundle.getFullPathName(), preset.getFullPathName() }));
            // Read before waiting: a tool that filled the output pipe with nobody reading would
            // block and never finish.
            const auto said = tool.readAllProcessOutput();
            ASSERT_TRUE (tool.waitForProcessToFinish (60000)) << c.text;
            ASSERT_EQ (tool.getExitCode(), 0u) << c.text << ": " << said;
            const auto ttl = bundle.getChildFile ("tiny.ttl").loadFileAsString();
            // Cuts out the number between the marker and the next space. If the marker is absent
            // the result is empty and reads as 0, which still misses the smallest Wet here,
            // 3.16e-05, by more than the tolerance.
            const auto wet = ttl.fromFirstOccurrenceOf ("lv2:symbol \"wet\" ; pset:value ", false, false).upToFirstOccurrenceOf (" ", false, false);
            EXPECT_NEAR (wet.getFloatValue(), c.wet, 1e-6f) << ttl;
        }
    }

    TEST_F (Cli, RefusesPresetFilesThatAreNotPresetText)
    {
        const auto out = folder.getChildFile ("keep.wav");
        out.replaceWithText ("precious");
        // Writes the text and returns its path, so the table below creates its own files while it
        // is being built.
        auto file = [&] (const char* name, const juce::String& text) {
            const auto f = folder.getChildFile (name);
            f.replaceWithText (text);
            return f.getFullPathName();
        };
        // The entries fail at different stages. Without the final comma the text is not taken for
        // preset text at all; "3,0.5,0.1," has the right look but is rejected when loaded. The
        // large one repeats 22 characters 200 times, 4400 bytes, so it is over 4 kB though each
        // piece is well formed.
        const struct
        {
            const char* what;
            juce::String path, says;
        } cases[] = {
            { "missing", folder.getChildFile ("nope.txt").getFullPathName(), "cannot read preset file" },
            { "a folder", folder.getFullPathName(), "it is a folder" },
            { "prose", file ("prose.txt", "a tight kick, please\n"), "is not preset text: it should hold one line like 3,0.58," },
            { "no final comma", file ("short.txt", "3,0.5,0.1,0,0,0,1,0.3"), "is not preset text" },
            { "too few values", file ("few.txt", "3,0.5,0.1,"), "was rejected: Error loading saved data" },
            { "a value past 1", file ("loud.txt", "3,0.5,0.1,0,0,0,1,1.5,"), "its Wet value is 1.5, outside 0 to 1" },
            { "a negative value", file ("neg.txt", "3,-0.2,0.1,0,0,0,1,0.3,"), "its Frequency value is -0.2, outside 0 to 1" },
            { "too large", file ("large.txt", juce::String::repeatedString ("3,0.5,0.1,0,0,0,1,0.3,", 200)), "is larger than 4 kB" },
        };
        for (const auto& c : cases)
        {
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--preset", c.path });
            EXPECT_EQ (r.code, 1) << c.what;
            EXPECT_TRUE (r.output.startsWith ("okavel-render: ") && r.output.contains (c.says)) << c.what << ": " << r.output;
            EXPECT_EQ (juce::StringArray::fromLines (r.output.trimEnd()).size(), 1) << c.what << ": " << r.output;
            // No run may have touched the existing output, whichever stage refused the preset.
            EXPECT_EQ (out.loadFileAsString(), "precious") << c.what;
        }
    }

    // The factory presets by name: the same renders as their files, listed with what each is
    // for, their values shown by --list-params, and the refusal of an unknown name saying
    // where they are.
    TEST_F (Cli, FactoryPresetsByName)
    {
        const auto listed = run ({ "--list-presets" });
        ASSERT_EQ (listed.code, 0) << listed.output;
        const auto lines = juce::StringArray::fromLines (listed.output.trimEnd());
        const auto& library = factorypresets();
        // One line for each preset and nothing else. The loop pairs lines with presets by index,
        // so the listing has to keep the library's order.
        ASSERT_EQ (lines.size(), (int) library.size()) << listed.output;
        for (size_t i = 0; i < library.size(); ++i)
        {
            const auto& line = lines[(int) i];
            // The added space makes the whole first word match: "tight-kick" would not accept a
            // line that starts with a longer name.
            EXPECT_TRUE (line.startsWith (library[i].file + " ")) << line;
            // What follows the display name is taken as the purpose, and it has to be at least 20
            // characters long.
            const auto purpose = line.substring (line.indexOf (library[i].name) + library[i].name.length()).trim();
            EXPECT_TRUE (line.contains (" " + library[i].name + " ") && purpose.length() >= 20) << "no purpose given: " << line;
        }

        auto render = [&] (const juce::String& preset) {
            const auto out = folder.getChildFile ("out.wav");
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset });
            // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this
            // lambda returns a buffer.
            EXPECT_EQ (r.code, 0) << preset << ": " << r.output;
            return read (out);
        };
        // The reference render is given a full path, so it does not go through the lookup by name.
        const auto fromfile = render (juce::String (OKAVEL_PRESETS_DIR) + "/tight-kick.txt");
        // The short name, the display name, the file name, and the display name in capitals: all
        // have to find the same preset.
        for (const auto* name : { "tight-kick", "Tight kick", "tight-kick.txt", "TIGHT KICK" })
        {
            const auto byname = render (name);
            ASSERT_EQ (byname.getNumSamples(), fromfile.getNumSamples()) << name;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < byname.getNumSamples(); ++i)
                    ASSERT_EQ (byname.getSample (c, i), fromfile.getSample (c, i)) << name << " " << c << " " << i;
        }

        // The values the preset sets, in the hosts' texts.
        const auto values = run ({ "--list-params", "--preset", "tight-kick" });
        ASSERT_EQ (values.code, 0) << values.output;
        // The spaces are part of the match, so " 55hz " does not accept 155hz and "freq " needs
        // the whole ID.
        const std::pair<const char*, const char*> shown[] = { { "freq ", " 55hz " }, { "lowpass ", " 150hz " }, { "dry ", " 0.631 " } };
        for (const auto& [id, text] : shown)
        {
            // The leading newline ties the ID to the start of a line, so the same word inside
            // another row's text is not picked up.
            const auto line = values.output.fromFirstOccurrenceOf ("\n" + juce::String (id), false, false).upToFirstOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (line.contains (text)) << id << ": " << line;
        }
        EXPECT_EQ (run ({ "--list-params", "--preset", "nope" }).code, 1);

        // "tight" is the beginning of a real name but not a name itself, so it has to be refused
        // and not completed.
        const auto unknown = run ({ input.getFullPathName(), folder.getChildFile ("o.wav").getFullPathName(), "--preset", "tight" });
        EXPECT_EQ (unknown.code, 1);
        EXPECT_EQ (juce::StringArray::fromLines (unknown.output.trimEnd()).size(), 1) << unknown.output;
        for (const auto* says : { "no such file", "tight-kick", "--list-presets", "resources/presets" })
            EXPECT_TRUE (unknown.output.contains (says)) << says << ": " << unknown.output;
    }

    // Each preset's sub, brought to one loudness, still differs from every other's: the
    // presets differ in pitch, timing and what they key on, not in level alone.
    TEST_F (Cli, FactoryPresetsDifferByMoreThanLoudness)
    {
        std::vector<juce::AudioBuffer<float>> subs;
        for (const auto& preset : factorypresets())
        {
            const auto out = folder.getChildFile ("sub.wav");
            // --dry 0 overrides the preset's own Dry and takes the input out, so the file holds
            // the sub alone.
            const auto r = run ({ input.getFullPathName(), out.getFullPathName(), "--quiet", "--overwrite", "--preset", preset.file, "--dry", "0" });
            ASSERT_EQ (r.code, 0) << r.output;
            auto sub = read (out);
            const double rms = sub.getRMSLevel (0, 0, sub.getNumSamples());
            // Keeps the division below away from zero and makes a preset with a silent sub fail
            // under its own name.
            ASSERT_GT (rms, 1e-4) << preset.file;
            // Brings channel 0 to an RMS of 1: a sub at 0.05 is multiplied by 20.
            sub.applyGain ((float) (1.0 / rms));
            subs.push_back (sub);
        }
        for (size_t i = 0; i < subs.size(); ++i)
            for (size_t j = i + 1; j < subs.size(); ++j)
            {
                juce::AudioBuffer<float> difference (subs[i]);
                // Takes the length of the first sub. All were rendered from the same input, so the
                // second is expected to be as long.
                difference.addFrom (0, 0, subs[j], 0, 0, difference.getNumSamples(), -1.0f);
                const double rms = difference.getRMSLevel (0, 0, difference.getNumSamples());
                // With both at an RMS of 1, unrelated subs differ by about 1.41, or +3 dB. The
                // limit of -10 dB is 0.316, which two subs fall under once their correlation
                // passes 0.95. Identical ones give minus infinity.
                EXPECT_GT (20.0 * std::log10 (rms), -10.0) << factorypresets()[i].file << " against " << factorypresets()[j].file;
            }
    }
}

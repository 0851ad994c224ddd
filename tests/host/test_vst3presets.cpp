// The preset library's VST3 presets, as the build writes them, read back by JUCE's VST3
// host the way a host's preset browser loads one: each sounds exactly as okavel-render
// renders the text preset of the same name.
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/host/loadbundle.h"

namespace
{
    // Shared by the test signal, the WAV header, the loaded instances and the block loop, so the
    // hosted and the rendered run work on the same material at the same rate.
    constexpr double rate = 48000.0;
    constexpr int blocksize = 512, channels = 2;

    // Kicks at two levels with a held low note after them: the envelope opens, holds and
    // rings out, so every setting of a preset shows in the output.
    juce::AudioBuffer<float> material()
    {
        // Three seconds, 144000 samples per channel: two loud kicks, then two quieter ones under
        // the note, then two quieter ones alone.
        juce::AudioBuffer<float> audio (channels, (int) rate * 3);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // k restarts at 0 every half second, so each kick begins at phase zero with its
            // envelope at full height; at t = 1.2, k is 0.2.
            const double t = i / rate, k = std::fmod (t, 0.5);
            const double kick = (t < 1.0 ? 0.7 : 0.35) * std::exp (-k / 0.1) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * k);
            const double note = t >= 1.0 && t < 2.0 ? 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 41.2 * t) : 0.0;
            // The second channel is quieter, so swapped or merged channels would show up in the
            // comparison.
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, i, (float) ((kick + note) * (c == 0 ? 1.0 : 0.8)));
        }
        return audio;
    }

    // A 32-bit float WAV: the format okavel-render reads and writes by default.
    bool writewav (const juce::File& file, const juce::AudioBuffer<float>& audio)
    {
        // The samples are gathered first because both size fields in the header come before them
        // and need their byte count.
        juce::MemoryOutputStream data;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                data.writeFloat (audio.getSample (c, i));
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk (8 header, 16
        // body), 8 of data header, then the samples. The three-second stereo signal has 1152000
        // sample bytes, which gives 1152036.
        wav.writeInt ((int) (4 + 24 + 8 + data.getDataSize()));
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        wav.writeShort (3); // IEEE float
        wav.writeShort ((short) audio.getNumChannels());
        wav.writeInt ((int) rate);
        wav.writeInt ((int) rate * 4 * audio.getNumChannels());
        wav.writeShort ((short) (4 * audio.getNumChannels()));
        wav.writeShort (32);
        wav.write ("data", 4);
        wav.writeInt ((int) data.getDataSize());
        wav << data.getMemoryBlock();
        return file.replaceWithData (wav.getData(), wav.getDataSize());
    }

    // The samples of a 32-bit float WAV's data chunk, de-interleaved.
    juce::AudioBuffer<float> readwav (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        juce::MemoryInputStream in (bytes, false);
        // Skips "RIFF", the size and "WAVE"; from here on the file is a run of chunks, each a
        // four-letter tag, a size and a body.
        in.skipNextBytes (12);
        int count = 0;
        while (! in.isExhausted())
        {
            char tag[5] = {};
            in.read (tag, 4);
            const int size = in.readInt();
            if (juce::String (tag) == "fmt ")
            {
                // Noted before the body is read, so a format chunk longer than 16 bytes is still
                // stepped over whole. Only the channel count is kept.
                const auto next = in.getPosition() + size;
                in.readShort();
                count = in.readShort();
                in.setPosition (next);
            }
            else if (juce::String (tag) == "data" && count > 0)
            {
                // Bytes to frames: 1152000 / 4 / 2 = 144000. The branch needs a channel count, so
                // the format chunk has to come first.
                juce::AudioBuffer<float> audio (count, size / 4 / count);
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    for (int c = 0; c < count; ++c)
                        audio.setSample (c, i, in.readFloat());
                return audio;
            }
            else
                in.skipNextBytes (size + (size & 1));
        }
        // No data chunk, or an unreadable file, gives a buffer without channels, which
        // largestdifference reports as infinitely far from any real render.
        return {};
    }

    // Hands the preset's bytes to the plug-in through JUCE's extensions visitor. The result stays
    // false if the instance never presents a VST3 client, or if the client refuses the preset.
    bool loadvstpreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
    {
        struct visitor : juce::ExtensionsVisitor
        {
            explicit visitor (const juce::MemoryBlock& p) : preset (p) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
            const juce::MemoryBlock& preset;
            bool loaded = false;
        } v (preset);
        instance.getExtensions (v);
        return v.loaded;
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
    {
        // A copy, since processBlock overwrites its buffer and the same input is played through
        // every instance.
        juce::AudioBuffer<float> audio (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blocksize)
        {
            const int length = std::min (blocksize, audio.getNumSamples() - start);
            // A view into the copy, not new storage, so the output lands in place. 144000 samples
            // make 281 full blocks and a last one of 128.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, start, length);
            instance.processBlock (block, midi);
        }
        return audio;
    }

    float largestdifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // A different shape counts as infinitely different, so a render of the wrong length cannot
        // pass as equal.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();
        float largest = 0.0f;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    // Each preset is played through a new hosted instance and through the command-line renderer
    // from the same input, and the two outputs must match bit for bit in value. A second
    // comparison, with an instance left at its defaults, catches a preset that loads but has no
    // effect.
    TEST (HostedVST3Presets, EachSoundsAsItsTextPreset)
    {
        const auto presets = juce::File (OKAVEL_VST3_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
        EXPECT_EQ (presets.size(), juce::File (OKAVEL_PRESETS_DIR).getNumberOfChildFiles (juce::File::findFiles, "*.txt"));
        // With an empty folder the loop below would run zero times and check nothing.
        ASSERT_GE (presets.size(), 5);

        const auto folder = juce::File::createTempFile ("vst3presets");
        ASSERT_TRUE (folder.createDirectory());
        const auto input = material();
        ASSERT_TRUE (writewav (folder.getChildFile ("in.wav"), input));
        auto fresh = loadbundle (bundle::vst3, rate, blocksize);
        ASSERT_NE (fresh, nullptr);
        const auto defaults = render (*fresh, input);

        for (const auto& file : presets)
        {
            const auto name = file.getFileNameWithoutExtension();
            // A new instance per preset, so neither settings nor envelope state carry over from
            // the one before.
            auto instance = loadbundle (bundle::vst3, rate, blocksize);
            ASSERT_NE (instance, nullptr);
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_TRUE (loadvstpreset (*instance, bytes)) << name;
            const auto hosted = render (*instance, input);

            const auto out = folder.getChildFile ("out.wav");
            juce::ChildProcess renderer;
            // The file name selects the text preset, so both kinds must share their names. out.wav
            // is reused on each pass, hence --overwrite.
            ASSERT_TRUE (renderer.start (juce::StringArray { OKAVEL_RENDER_BIN, folder.getChildFile ("in.wav").getFullPathName(),
                                                             out.getFullPathName(), "--quiet", "--overwrite", "--preset", name }));
            // Reads until the renderer closes its output, so it cannot stall on a full pipe; the
            // text is shown if it fails.
            const auto said = renderer.readAllProcessOutput();
            // getExitCode answers 0 for a process not yet reaped: wait for it first.
            ASSERT_TRUE (renderer.waitForProcessToFinish (60000)) << name;
            ASSERT_EQ (renderer.getExitCode(), 0u) << name << ": " << said;
            const auto rendered = readwav (out);

            // Zero tolerance is possible because both WAV files hold 32-bit floats, so storing the
            // samples rounds nothing.
            EXPECT_EQ (largestdifference (hosted, rendered), 0.0f) << name << ": the VST3 preset against okavel-render --preset";
            EXPECT_GT (largestdifference (hosted, defaults), 0.01f) << name << ": the preset changed nothing";
        }
        folder.deleteRecursively();
    }
}

// okavel-render on samples beyond full scale: marked on the plot, counted in integer output.
#include <cmath>
#include <vector>

#include "tests/render/hostilefixture.h"

namespace
{
    using namespace rendercli;

    // Samples beyond full scale are marked red on the plot, and only then; levels are in dBFS.
    TEST_F (Cli, PlotMarksClippingAndLevelsAreInDecibels)
    {
        // One second of an 80 Hz sine in two channels, peaking at 0.98. A period is 48000 / 80 =
        // 600 samples, so i = 150 gives sin(pi/2) and the sample 0.98: the input itself stays
        // below full scale, and any over comes from the render.
        std::vector<std::vector<float>> loud (2, std::vector<float> (48000));
        for (auto& channel : loud)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = 0.98f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * (double) i / 48000.0);
        const auto loudfile = folder.getChildFile ("loud.wav");
        write (loudfile, loud, 48000.0);

        // The thresholds are strict: (201, 79, 79) counts as red, (200, 0, 0) does not. An image
        // that fails to load has zero width and height and also gives 0, so a zero count means
        // something only after the exit code was checked.
        auto redpixels = [] (const juce::File& png) {
            const auto image = juce::ImageFileFormat::loadFrom (png);
            int n = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    n += c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80 ? 1 : 0;
                }
            return n;
        };
        const auto plot = folder.getChildFile ("p.png"), out = folder.getChildFile ("o.wav");
        const auto clipped = run ({ loudfile.getFullPathName(), out.getFullPathName(), "--wet", "1", "--plot", plot.getFullPathName() });
        ASSERT_EQ (clipped.code, 0) << clipped.output;
        EXPECT_GT (redpixels (plot), 0);
        // The trailing minus matters: a level below full scale is negative in dBFS, while a linear
        // amplitude has no sign.
        EXPECT_TRUE (clipped.output.contains ("sub level    mean oscillator amplitude -")) << clipped.output;
        EXPECT_TRUE (clipped.output.contains (" dBFS\n  time")) << clipped.output;

        // Reuses the plot path, so red pixels left from the loud run would fail the count below.
        const auto clean = run ({ input.getFullPathName(), out.getFullPathName(), "--overwrite", "--wet", "0.1", "--plot", plot.getFullPathName() });
        ASSERT_EQ (clean.code, 0) << clean.output;
        EXPECT_EQ (redpixels (plot), 0);
    }

    TEST_F (Hostile, IntegerOutputCountsClippedSamples)
    {
        fixture ("loud.wav", wavfixture { 3, 2, 32, sine (48000, 0.5f) }.bytes());
        ASSERT_EQ (run ({ "loud.wav", "float.wav", "--quiet" }).code, 0);
        const auto rendered = read (folder.getChildFile ("float.wav"));
        // Counted per channel, so an instant where both channels are over adds 2; exactly 1.0 is
        // not over.
        juce::int64 beyond = 0;
        for (int c = 0; c < rendered.getNumChannels(); ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                beyond += std::abs (rendered.getSample (c, i)) > 1.0f ? 1 : 0;
        ASSERT_GT (beyond, 0) << "the fixture should clip at the default settings";

        // Both depths must report the count taken from the float render, whatever their own
        // rounding does.
        for (const auto* bits : { "16", "24" })
        {
            const auto r = run ({ "loud.wav", "int.wav", "--overwrite", "--bits", bits });
            EXPECT_EQ (r.code, 0) << r.output;
            EXPECT_TRUE (r.output.contains ("warning: " + juce::String (beyond) + " samples clipped in the " + bits + "-bit output")) << r.output;
            EXPECT_TRUE (r.output.contains ("clipped      " + juce::String (beyond) + " samples")) << r.output;
        }
        const auto r = run ({ "loud.wav", "float.wav", "--overwrite" });
        EXPECT_FALSE (r.output.contains ("clipped")) << "32-bit float keeps the overs: " << r.output;
    }
}

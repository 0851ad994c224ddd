// The picture while music plays: the grey vertical streaks are the level history, which
// the base pass draws into the black regions of the artwork, one grey per column, mirrored
// about the centre line; the names' dark copies are their shadows in the artwork, drawn
// black, which show once the history behind them is grey.
#include <thread>

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editorfixture.h"

namespace
{
    using guisupport::waitfor;

    // The palette index of base.png at an interface pixel: 0 black, 1 red, 2 green, 3 blue, 4 magenta.
    int region (int x, int y)
    {
        static const auto image = juce::ImageCache::getFromMemory (BinaryData::base_png, BinaryData::base_pngSize);
        const auto c = image.getPixelAt (x, y);
        const bool r = c.getRed() > 127, g = c.getGreen() > 127, b = c.getBlue() > 127;
        return r && b ? 4 : r ? 1 : g ? 2 : b ? 3 : 0;
    }

    TEST_F (editorfixture, PlaybackShowsTheLevelHistoryBehindTheArtwork)
    {
        // Kicks through the processor in real time, as a host's audio thread plays them.
        constexpr int rate = 48000, block = 480;
        processor.prepareToPlay (rate, block);
        std::atomic<bool> playing { true };
        std::thread audio ([&] {
            auto music = harness::kicks (2, rate, (float) rate, rate / 3);
            for (int start = 0; playing; start = (start + block) % rate)
            {
                std::vector<std::vector<float>> chunk;
                for (const auto& c : music)
                    chunk.emplace_back (c.begin() + start, c.begin() + start + block);
                harness::process (processor, chunk, block);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
        waitfor ([] { return false; }, 2000);
        // One picture of one state: no tick moves the level between the last frames.
        editor->stopTimer();
        playing = false;
        audio.join();
        const int start = editor->capture.frames.load();
        ASSERT_TRUE (waitfor ([&] {
            okaveleditortestview::context (*editor).triggerRepaint();
            return editor->capture.frames.load() >= start + 2;
        }));
        editor->capture.save ("editor-playing.png");

        // Away from the discs, whose pointers and labels are drawn over them.
        auto nearaknob = [] (int x, int y) {
            for (const controlindex i : allcontrols)
                if (const auto k = editorlayout::controlcentre (i); (k.x - x) * (k.x - x) + (k.y - y) * (k.y - y) < 32 * 32)
                    return true;
            return false;
        };
        std::vector<int> column (322, -1);
        int streaks = 0, shadows = 0;
        for (int x = 0; x < 322; ++x)
            for (int y = 0; y < 408; ++y)
            {
                if (nearaknob (x, y))
                    continue;
                const auto c = editor->capture.pixelfromtop (x, y);
                switch (region (x, y))
                {
                    case 0:
                        // A grey, the same all the way down a column, at most half white.
                        ASSERT_TRUE (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue()) << x << "," << y;
                        ASSERT_LE (c.getRed(), 128) << x << "," << y;
                        if (column[(size_t) x] < 0)
                            column[(size_t) x] = c.getRed();
                        ASSERT_EQ (c.getRed(), column[(size_t) x]) << "column " << x << " row " << y;
                        break;
                    case 2: ASSERT_EQ (c, juce::Colours::white) << x << "," << y; break;
                    case 3:
                        ASSERT_EQ (c, juce::Colours::black) << x << "," << y;
                        shadows += column[(size_t) x] > 0 ? 1 : 0;
                        break;
                    default: break;
                }
            }
        for (int x = 0; x < 322; ++x)
        {
            streaks += column[(size_t) x] > 0 ? 1 : 0;
            // Mirrored about the centre line, to within a column of the strip.
            const int mirror = 321 - x;
            if (column[(size_t) x] >= 0 && column[(size_t) mirror] >= 0 && mirror > 0 && mirror < 321)
            {
                EXPECT_TRUE (column[(size_t) x] == column[(size_t) mirror] || column[(size_t) x] == column[(size_t) mirror - 1]
                             || column[(size_t) x] == column[(size_t) mirror + 1])
                    << "column " << x;
            }
        }
        EXPECT_GT (streaks, 50) << "the music left no level in the history";
        EXPECT_GT (shadows, 100) << "the names' shadows stand against the streaks";
    }
}

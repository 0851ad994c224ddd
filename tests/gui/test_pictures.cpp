// The editor as the README shows it (docs/images/editor.png) is what the editor draws
// today: at 150 %, the defaults, nothing moving, the notice strip held at its start, where
// the whole name shows. tools/make_pictures.sh copies this test's capture over the picture
// when the editor's look changes on purpose.
#include "editorfixture.h"

namespace
{
    using guisupport::waitfor;

    TEST (Pictures, TheReadmesEditorIsWhatTheEditorDraws)
    {
        constexpr double scale = 1.5;
        OkavelAudioProcessor p;
        p.set_ui_scale (scale);
        auto editor = std::make_unique<editorfixture::capturingeditor> (p);
        editor->hold_banner (0.0f);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (waitfor ([&] { return editor->capture.frames.load() >= 3; }));
        // Settled: no frame has drawn the interface for half a second (the editor draws only
        // what changes, and the notice strip alone as it moves).
        auto frames = interfaceframes (*editor);
        const auto settled = [&] {
            const auto until = juce::Time::getMillisecondCounter() + 500;
            waitfor ([&] { return juce::Time::getMillisecondCounter() >= until; });
            const auto now = interfaceframes (*editor);
            const bool still = now == frames;
            frames = now;
            return still;
        };
        bool still = false;
        for (int tries = 0; tries < 40 && ! still; ++tries)
            still = settled();
        ASSERT_TRUE (still) << "the editor kept drawing: " << frames << " frames";

        const auto drawn = editor->capture.image();
        const auto written = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-readme.png");
        written.deleteFile();
        {
            juce::FileOutputStream out (written);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (drawn, out));
        }

        const auto committed = juce::ImageFileFormat::loadFrom (juce::File (OKAVEL_PICTURES_DIR).getChildFile ("editor.png"));
        ASSERT_TRUE (committed.isValid()) << "no docs/images/editor.png: bash tools/make_pictures.sh makes it";
        ASSERT_EQ (committed.getBounds(), drawn.getBounds());
        int different = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                different += drawn.getPixelAt (x, y).getARGB() != committed.getPixelAt (x, y).getARGB() ? 1 : 0;
        EXPECT_EQ (different, 0) << "docs/images/editor.png is not what the editor draws (" << written.getFullPathName()
                                 << "): if the change is meant, bash tools/make_pictures.sh";

        // The notice strip, below the interface, starts and ends between letters: no letter
        // is cut at either edge of the picture.
        const int stripfrom = (int) (editor->interface_height() * scale);
        ASSERT_LT (stripfrom, drawn.getHeight());
        int lit = 0;
        for (int y = stripfrom; y < drawn.getHeight(); ++y)
            for (const int x : { 0, 1, drawn.getWidth() - 2, drawn.getWidth() - 1 })
                lit += drawn.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        EXPECT_EQ (lit, 0) << "a letter of the notice is cut at an edge of " << written.getFullPathName();
    }
}

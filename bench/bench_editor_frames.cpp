// How often the editor draws and what the process spends meanwhile, in the states a window
// spends most of its life in: open and idle, minimised, and with the meter moving as it does
// while music plays. Frames are counted where they are drawn; CPU is the whole process's
// user and system time over the wall time (one core = 100 %), as pidstat reports it.
// Run through bench/editor_frames.sh, which gives it a private X display.
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "plugin/editor.h"

namespace
{
    struct countingeditor : OkavelAudioProcessorEditor
    {
        explicit countingeditor (OkavelAudioProcessor& p) : OkavelAudioProcessorEditor (p) {}
        void renderOpenGL() override
        {
            OkavelAudioProcessorEditor::renderOpenGL();
            ++frames;
        }
        std::atomic<int> frames { 0 };
    };

    double cpuseconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
               + (double) usage.ru_stime.tv_usec * 1e-6;
    }

    // Runs the message loop for a while; `each` runs every 10 ms meanwhile.
    void runfor (int milliseconds, const std::function<void()>& each = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (each)
                each();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    }

    void measure (const char* state, double scale, countingeditor& editor, const std::function<void()>& each = {})
    {
        constexpr int milliseconds = 5000;
        editor.frames = 0;
        const double cpu = cpuseconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runfor (milliseconds, each);
        const double wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        std::printf ("%-14s %4.0f %%   %6.1f fps   %5.1f %% CPU\n", state, scale * 100.0, editor.frames.load() / wall,
                     100.0 * (cpuseconds() - cpu) / wall);
        std::fflush (stdout);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::printf ("state          scale   frames        process\n");
    for (const double scale : { 1.0, 2.0 })
    {
        OkavelAudioProcessor processor;
        processor.set_ui_scale (scale);
        countingeditor editor (processor);
        editor.setTopLeftPosition (50, 50);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        // Long enough for the level history to have run its course since the window opened.
        runfor (4000);
        measure ("idle visible", scale, editor);

        int k = 0;
        auto music = [&] { processor.meter().set ({ 0.5f + 0.4f * std::sin ((float) ++k * 0.05f), 1 }); };
        measure ("meter moving", scale, editor, music);

        editor.getPeer()->setMinimised (true);
        runfor (1000);
        measure ("minimised", scale, editor);
        measure ("min., meter", scale, editor, music);
        editor.getPeer()->setMinimised (false);
        runfor (500);
    }
    return 0;
}

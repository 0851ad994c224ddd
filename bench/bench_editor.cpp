// What the editor costs: the render thread's time per frame (Mesa's software OpenGL under
// Xvfb here) at interface scales 1 and 2, and the message thread's timer work per tick.
// Run with a display: tests/gui/withdisplay.sh build/bench/okavel_editor_bench
#include <atomic>
#include <cstdio>

#include "plugin/editor.h"

namespace
{
    struct timededitor : OkavelAudioProcessorEditor
    {
        explicit timededitor (OkavelAudioProcessor& p) : OkavelAudioProcessorEditor (p) {}
        // The render thread draws while the message thread runs: it stops before the counters go.
        ~timededitor() override { gl_context().detach(); }
        void renderOpenGL() override
        {
            const auto start = juce::Time::getHighResolutionTicks();
            OkavelAudioProcessorEditor::renderOpenGL();
            juce::gl::glFinish(); // count the drawing itself, not only the submission
            ticks += juce::Time::getHighResolutionTicks() - start;
            ++frames;
        }
        std::atomic<juce::int64> ticks { 0 };
        std::atomic<int> frames { 0 };
    };

    void runfor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const double scale : { 1.0, 2.0 })
    {
        OkavelAudioProcessor processor;
        processor.set_ui_scale (scale);
        timededitor editor (processor);
        editor.addToDesktop (0);
        editor.setVisible (true);
        runfor (1000);
        editor.ticks = 0;
        editor.frames = 0;
        // A busy meter and a moving knob, as while music plays and someone turns Frequency.
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        for (int k = 0; juce::Time::getMillisecondCounter() < end; ++k)
        {
            processor.meter().set ({ 0.5f + 0.4f * std::sin ((float) k * 0.1f), 1 });
            processor.parameters().getParameter ("freq")->setValueNotifyingHost (0.5f + 0.5f * std::sin ((float) k * 0.05f));
            runfor (33);
        }
        const double frametime = juce::Time::highResolutionTicksToSeconds (editor.ticks.load()) / std::max (1, editor.frames.load());
        std::printf ("scale %.1f (%dx%d): %d frames in 5 s, render thread %.3f ms per frame\n", scale, editor.getWidth(), editor.getHeight(),
                     editor.frames.load(), frametime * 1000.0);

        editor.stopTimer();
        const int ticks = 2000;
        const auto start = juce::Time::getHighResolutionTicks();
        for (int k = 0; k < ticks; ++k)
        {
            processor.meter().set ({ 0.5f, 1 });
            editor.timerCallback();
        }
        const double tick = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) / ticks;
        std::printf ("scale %.1f: timer %.2f us per tick\n", scale, tick * 1e6);
    }
    return 0;
}

// How often the editor draws and what the process spends meanwhile, in the states a window
// spends most of its life in: open and idle, minimised, and with the meter moving as it does
// while music plays. Frames are counted where they are drawn; CPU is the whole process's
// user and system time over the wall time (one core = 100 %), as pidstat reports it. Frames
// that only move the notice strip are counted apart: they draw the strip's rows alone.
// Run through bench/editor_frames.sh, which gives it a private X display.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "plugin/editor.h"

namespace
{
    double cpuseconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
               + (double) usage.ru_stime.tv_usec * 1e-6;
    }

    // The steps of the run, each after a pause, on the message thread's own loop: polling
    // the loop from here would cost more than the editor does when idle.
    struct script : juce::Timer
    {
        struct step
        {
            int pause; // milliseconds before the step
            std::function<void()> run;
        };
        void timerCallback() override
        {
            stopTimer();
            if (next == steps.size())
            {
                juce::MessageManager::getInstance()->stopDispatchLoop();
                return;
            }
            steps[next++].run();
            if (next < steps.size())
                startTimer (steps[next].pause);
            else
                startTimer (1);
        }
        std::vector<step> steps;
        size_t next = 0;
    };

    struct measurement
    {
        void begin (OkavelAudioProcessorEditor& e)
        {
            frames = e.frames_drawn();
            strip = e.strip_frames_drawn();
            cpu = cpuseconds();
            wall = juce::Time::getMillisecondCounterHiRes();
        }
        void end (const char* state, double scale, OkavelAudioProcessorEditor& e)
        {
            const double seconds = (juce::Time::getMillisecondCounterHiRes() - wall) / 1000.0;
            std::printf ("%-16s %4.0f %%   %6.1f fps  %6.1f fps   %5.1f %% CPU\n", state, scale * 100.0,
                         (double) (e.frames_drawn() - frames) / seconds, (double) (e.strip_frames_drawn() - strip) / seconds,
                         100.0 * (cpuseconds() - cpu) / seconds);
            std::fflush (stdout);
        }
        juce::uint64 frames = 0, strip = 0;
        double cpu = 0, wall = 0;
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::printf ("state            scale   frames   strip only   process\n");

    // The audio thread's part: a level every 10 ms while music plays (and few wake-ups of
    // its own otherwise, which would count against the editor).
    std::atomic<OkavelAudioProcessor*> playing { nullptr };
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        for (int k = 0; ! done; ++k)
        {
            if (auto* p = playing.load())
                p->meter().set ({ 0.5f + 0.4f * std::sin ((float) k * 0.05f), 1 });
            std::this_thread::sleep_for (std::chrono::milliseconds (playing.load() ? 10 : 100));
        }
    });

    // Seconds per state: CPU shares on a shared machine need a long look.
    const int measured = 1000 * (argc > 1 ? std::max (1, std::atoi (argv[1])) : 5);
    std::unique_ptr<OkavelAudioProcessor> processor;
    std::unique_ptr<OkavelAudioProcessorEditor> editor;
    measurement m;
    double scale = 1.0;
    script run;
    for (const double s : { 1.0, 2.0 })
    {
        auto& steps = run.steps;
        steps.push_back ({ 1, [&, s] {
                              scale = s;
                              processor = std::make_unique<OkavelAudioProcessor>();
                              processor->set_ui_scale (s);
                              editor = std::make_unique<OkavelAudioProcessorEditor> (*processor);
                              editor->setTopLeftPosition (50, 50);
                              editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
                              editor->setVisible (true);
                          } });
        // Long enough for the level history to have run its course since the window opened.
        steps.push_back ({ 5000, [&] { m.begin (*editor); } });
        steps.push_back ({ measured, [&] {
                              m.end ("idle visible", scale, *editor);
                              // The floor: the window and JUCE's own timers, without the editor's.
                              editor->stopTimer();
                              m.begin (*editor);
                          } });
        steps.push_back ({ measured, [&] {
                              m.end ("no editor timer", scale, *editor);
                              editor->startTimer (33);
                              playing = processor.get();
                              m.begin (*editor);
                          } });
        steps.push_back ({ measured, [&] {
                              m.end ("meter moving", scale, *editor);
                              playing = nullptr;
                              editor->getPeer()->setMinimised (true);
                          } });
        steps.push_back ({ 1000, [&] { m.begin (*editor); } });
        steps.push_back ({ measured, [&] {
                              m.end ("minimised", scale, *editor);
                              playing = processor.get();
                              m.begin (*editor);
                          } });
        steps.push_back ({ measured, [&] {
                              m.end ("min., meter", scale, *editor);
                              playing = nullptr;
                              editor.reset();
                              processor.reset();
                          } });
    }
    run.startTimer (1);
    juce::MessageManager::getInstance()->runDispatchLoop();
    done = true;
    audio.join();
    return 0;
}

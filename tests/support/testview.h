#pragma once

#include "plugin/processor.h"

// The one window tests have into the engine's and the program bank's private state: what a
// test must see or set that no host or editor can.
struct okaveltestview
{
    static float value (const OkavelAudioProcessor& p, int pot) { return engine (p).values[(size_t) pot]; }
    static float monitor (const OkavelAudioProcessor& p) { return engine (p).monitor; }
    static const linearsmoother& smoother (const OkavelAudioProcessor& p, int pot) { return engine (p).smoothers[(size_t) pot]; }
    static const linearsmoother& monitorsmoother (const OkavelAudioProcessor& p) { return engine (p).monitorsmoother; }
    static const EnvelopeFollower& follower (const OkavelAudioProcessor& p) { return engine (p).follower; }
    static double phase (const OkavelAudioProcessor& p) { return engine (p).oscillator.phase; }

    // Applies posted parameter changes without processing a block.
    static void applypostedchanges (OkavelAudioProcessor& p) { p.audio.applypostedchanges(); }

    static float glideprogress (OkavelAudioProcessor& p) { return p.programs().glideprogress.load(); }
    static bool glidetimerrunning (OkavelAudioProcessor& p) { return p.programs().isTimerRunning(); }
    static void setglideprogress (OkavelAudioProcessor& p, float progress) { p.programs().glideprogress.store (progress); }

private:
    static const okavelengine& engine (const OkavelAudioProcessor& p) { return p.audio; }
};

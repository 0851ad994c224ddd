#pragma once

#include "plugin/processor.h"

// The one window tests have into private state: the engine's and its parts', and the
// program bank's; what a test must see or set that no host or editor can.
struct okaveltestview
{
    // A smoother's state, copied.
    struct smootherstate
    {
        float current, target;
        int stepsleft, ramplength;
        bool isramping() const { return stepsleft > 0; }
    };

    // The follower's state, copied.
    struct followerstate
    {
        double envelope, attackcoefficient, releasecoefficient, thresholdfactor;
    };

    static smootherstate smoother (const linearsmoother& s) { return { s.current, s.goal, s.stepsleft, s.ramplength }; }
    static followerstate follower (const envelopefollower& f) { return { f.level, f.attackcoefficient, f.releasecoefficient, f.thresholdfactor }; }

    static float value (const OkavelAudioProcessor& p, potindex pot) { return engine (p).values[(size_t) pot]; }
    static float monitor (const OkavelAudioProcessor& p) { return engine (p).monitor; }
    static smootherstate smoother (const OkavelAudioProcessor& p, potindex pot) { return smoother (engine (p).smoothers[(size_t) pot]); }
    static smootherstate monitorsmoother (const OkavelAudioProcessor& p) { return smoother (engine (p).monitorsmoother); }
    static followerstate follower (const OkavelAudioProcessor& p) { return follower (engine (p).follower); }
    static double phase (const OkavelAudioProcessor& p) { return engine (p).oscillator.phase(); }

    // Applies posted parameter changes without processing a block.
    static void applypostedchanges (OkavelAudioProcessor& p) { p.audio.applypostedchanges(); }

    static float glideprogress (OkavelAudioProcessor& p) { return p.programs().glideprogress.load(); }
    static bool glidetimerrunning (OkavelAudioProcessor& p) { return p.programs().isTimerRunning(); }
    static void setglideprogress (OkavelAudioProcessor& p, float progress) { p.programs().glideprogress.store (progress); }

private:
    static const okavelengine& engine (const OkavelAudioProcessor& p) { return p.audio; }
};

#include "engine.h"

#include <cmath>

namespace
{
    const float filterresonance = 1.0f / std::sqrt (2.0f);
}

okavelengine::okavelengine()
{
    // Until the host prepares us the filter must still hold defined coefficients and memory.
    filter.prepare (samplerate, 1000.0f, filterresonance);
    setfiltercutoff (values[(size_t) potlowpass]);
    filter.reset();

    for (const potindex k : rampedpots)
        smoothers[(size_t) k].reset (values[(size_t) k]);

    monitor = handoff.monitor();
    monitorsmoother.reset (monitor);
    endmonitormix.store (monitor);
}

void okavelengine::prepare (double newsamplerate, int samplesperblock)
{
    if (usablesamplerate (newsamplerate))
        samplerate = (float) newsamplerate;
    if (samplesperblock < 1)
        return;

    applypostedchanges();

    for (const potindex k : rampedpots)
        smoothers[(size_t) k].prepare (potfacts (k).smoothtime, samplerate);
    monitorsmoother.prepare (controlfacts (monitorcontrol).smoothtime, samplerate);

    const int rate = (int) samplerate;
    follower.prepare (curves::attackms (values[(size_t) potattack]), curves::releasems (values[(size_t) potrelease]),
                      curves::thresholdgain (values[(size_t) potthreshold]), rate);

    filter.prepare ((double) samplerate, filter.getcutoff(), filterresonance);
    setfiltercutoff (values[(size_t) potlowpass]);
    filter.reset();
    processedsinceprepare = false;
}

void okavelengine::setfiltercutoff (float v)
{
    // At rates below 40 kHz the top of the range reaches half the sample rate, where the
    // filter's tan() prewarp blows up; stay just below it.
    const float hz = (float) curves::cutoffhz (v);
    filter.setcutoff (std::min (hz, 0.49f * samplerate));
}

void okavelengine::applypostedchanges()
{
    const auto changed = handoff.changed.exchange (0, std::memory_order_acquire);
    // A change after preparing ramps from the value before it, whether or not a block has
    // run since, unless the host asked for its first block's values to land.
    const bool landing = landsuntilfirstblock && ! processedsinceprepare;
    const auto jumps = handoff.jumps.exchange (0, std::memory_order_acquire) | (landing ? changed : 0u);
    if ((changed | jumps) == 0)
        return;

    const int rate = (int) samplerate;
    for (int i = 0; i < potcount; ++i)
    {
        const potindex k { i };
        const auto bit = 1u << i;
        if (((changed | jumps) & bit) == 0)
            continue;

        const float v = handoff.potvalue (k);
        if (potfacts (k).smoothtime > 0.0f)
        {
            auto& smoother = smoothers[(size_t) k];
            if ((jumps & bit) != 0)
            {
                smoother.reset (v);
                values[(size_t) k] = v;
            }
            else
            {
                smoother.settarget (v);
            }
            continue;
        }

        values[(size_t) k] = v;
        switch (k)
        {
            case potattack: follower.setattack (curves::attackms (v), rate); break;
            case potrelease: follower.setrelease (curves::releasems (v), rate); break;
            case potthreshold: follower.setthreshold (curves::thresholdgain (v), rate); break;
            case potlowpass: setfiltercutoff (v); break;
            // Ramped, or read from values where they are used.
            case potfreq:
            case potdry:
            case potwet:
            case notapot: break;
        }
    }

    const auto monitorbit = 1u << enginehandoff::monitorbit;
    if (((changed | jumps) & monitorbit) != 0)
    {
        const float target = handoff.monitor();
        if ((jumps & monitorbit) != 0)
        {
            monitorsmoother.reset (target);
            monitor = target;
        }
        else
        {
            monitorsmoother.settarget (target);
        }
    }
}

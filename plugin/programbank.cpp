/*
 * Stores the programs and moves the pots from one to the next. `select` notes where each pot
 * starts and runs the timer; `glidestep` sends values out through `setpot`, and the resulting
 * parameter changes come back to `potchanged`, which has to tell the glide's own writes from
 * outside ones. `get` and `set` expect a valid program index.
 */
#include "programbank.h"

#include <limits>

programbank::programbank (juce::UndoManager& undo, setpotfunction setpotvalue) : undomanager (undo), setpot (std::move (setpotvalue))
{
    // Zeros here would let a real change to 0 during a glide pass for the glide's own.
    for (auto& pot : glidewrites)
        for (auto& v : pot)
            v.store (std::numeric_limits<float>::quiet_NaN()); // equal to nothing
    const auto defaults = defaultpotvalues();
    for (int i = 0; i < programcount; ++i)
    {
        slots[(size_t) i].name = "Program " + juce::String (i + 1);
        for (const potindex k : allpots)
            setvalue (i, k, defaults[(size_t) k]);
    }
}

programbank::~programbank() { stopTimer(); }

void programbank::select (int index)
{
    // Hosts do send indexes outside the list; they select nothing.
    if (! valid (index) || index == currentprogram.load())
        return;

    undomanager.beginNewTransaction ("Changed preset to " + slots[(size_t) index].name);

    const bool wasgliding = gliding();
    const int previous = currentprogram.load();
    for (const potindex k : allpots)
    {
        // A pot still gliding has its intermediate position in `glidevalues`, so a second
        // selection carries on from there; a held pot left the glide, and its value is in the
        // previous program.
        if (! wasgliding || knobheld[(size_t) k].load())
            glidevalues[(size_t) k] = value (previous, k);
        knobheld[(size_t) k].store (false);
    }

    currentprogram.store (index);

    const float before = glideprogress.exchange (1.0f);
    if (before <= 0.0f || ! isTimerRunning())
        startTimer (glide::tickms);
}

void programbank::setcurrent (int index)
{
    if (valid (index))
        currentprogram.store (index);
}

void programbank::endglide()
{
    stopTimer();
    glideprogress.store (0.0f);
}

void programbank::glidestep()
{
    const float progress = glideprogress.load() * glide::remainingpertick;
    const int target = currentprogram.load();

    // After 15 ticks about 0.0012 remains, still a normal step; the 16th leaves 0.0008 and lands
    // on the exact values.
    if ((double) progress < glide::end)
    {
        glideprogress.store (progress);
        for (const potindex k : allpots)
            if (! knobheld[(size_t) k].load())
                glideto (k, value (target, k));
        glideprogress.store (0.0f);
        // Closes the program change's undo transaction, so later edits do not join it.
        undomanager.beginNewTransaction ({});
        stopTimer();
        return;
    }

    glideprogress.store (progress);
    for (const potindex k : allpots)
    {
        if (knobheld[(size_t) k].load())
            continue;
        auto& g = glidevalues[(size_t) k];
        g = g + (value (target, k) - g) * glide::sharepertick;
        glideto (k, g);
    }
}

void programbank::glideto (potindex pot, float v)
{
    // Remembered before `setpot`, which can lead straight back into `potchanged`.
    auto& next = nextglidewrite[(size_t) pot];
    glidewrites[(size_t) pot][(size_t) next].store (v);
    next = (next + 1) % rememberedsteps;
    setpot (pot, v);
}

bool programbank::glidewrote (potindex pot, float v) const
{
    for (const auto& written : glidewrites[(size_t) pot])
        if (written.load() == v)
            return true;
    return false;
}

void programbank::potchanged (potindex pot, float v)
{
    // Holding comes first so that the test below lets the value through: an outside 0.8 in
    // mid-glide holds the pot and is stored, while an echoed step does neither.
    if (gliding() && ! held (pot) && ! glidewrote (pot, v))
        hold (pot);

    if (! gliding() || held (pot))
    {
        const int program = currentprogram.load();
        if (valid (program))
            setvalue (program, pot, v);
    }
}

pluginpreset programbank::get (int program) const
{
    pluginpreset p;
    p.name = name (program);
    for (const potindex k : allpots)
        p.values[(size_t) k] = value (program, k);
    return p;
}

void programbank::set (int program, const pluginpreset& preset)
{
    rename (program, preset.name);
    for (const potindex k : allpots)
        setvalue (program, k, preset.values[(size_t) k]);
}

void programbank::sendcurrent()
{
    const int program = currentprogram.load();
    for (const potindex k : allpots)
        setpot (k, value (program, k));
}

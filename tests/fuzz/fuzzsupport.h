#pragma once

#include <cstdio>
#include <cstdlib>

#include "tests/support/harness.h"
#include "tests/support/temporaryhome.h"

// One processor for the whole run, in a temporary HOME, with JUCE initialised. They are
// never destroyed: libFuzzer leaves through exit(), after JUCE's own statics are gone.
inline OkavelAudioProcessor& fuzzprocessor()
{
    static auto* home = new temporaryhome();
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new OkavelAudioProcessor();
    juce::ignoreUnused (home, juce);
    return *processor;
}

// What must hold after any input: finite programs and a well-formed state.
inline void checkinvariants (OkavelAudioProcessor& p)
{
    for (int program = 0; program < 20; ++program)
        for (const auto pot : allpots)
            if (! std::isfinite (p.programs().value (program, pot)))
            {
                std::fprintf (stderr, "program %d value %d is not finite\n", program, (int) pot);
                std::abort();
            }

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()));
    int lines = 0;
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        lines += *c == '\n' ? 1 : 0;
    if (lines != 163 || ! text.endsWithChar ('\n') || static_cast<const char*> (state.getData())[state.getSize() - 1] != 0)
    {
        std::fprintf (stderr, "state is not 163 lines and a zero byte (%d lines)\n", lines);
        std::abort();
    }

    // The state we write must read back without an error.
    OkavelAudioProcessor& q = p;
    const auto before = q.get_debug_text();
    q.setStateInformation (state.getData(), (int) state.getSize());
    if (q.get_debug_text() != before)
    {
        std::fprintf (stderr, "our own state failed to load: %s\n", q.get_debug_text().toRawUTF8());
        std::abort();
    }
}

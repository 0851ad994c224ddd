#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/temporaryhome.h"

int main (int argc, char** argv)
{
    // Every processor reads the per-user settings file: never the developer's own.
    temporaryhome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

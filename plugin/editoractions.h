#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

#include "parameterindexes.h"

// What the editor's decisions do to the plug-in: its parameters, undo history, presets and
// interface scale. The editor model calls these; the window passes them on to the processor,
// and a test records them.
class editoractions
{
public:
    virtual ~editoractions() = default;

    virtual void setvalue (controlindex control, float normalised) = 0;
    virtual void begingesture (controlindex control) = 0;
    virtual void endgesture (controlindex control) = 0;
    // Keeps the program bank's glide off a pot while a drag holds it.
    virtual void holdpot (potindex pot) = 0;

    virtual void begintransaction() = 0;
    virtual void nametransaction (const juce::String& name) = 0;
    // Writes changes the parameter tree has not yet recorded into the undo history now.
    virtual void recordchanges() = 0;

    virtual void copypreset() = 0;
    virtual void pastepreset() = 0;
    // Loads the factory preset with that index into the current program.
    virtual void loadpreset (size_t index) = 0;
    virtual void choosescale (size_t index, float scale) = 0;

    // Something on screen changed: a frame is wanted.
    virtual void framewanted() = 0;
};

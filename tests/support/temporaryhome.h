#pragma once

#include <cstdlib>
#include <juce_core/juce_core.h>

// Points HOME at a fresh folder for the lifetime of the object, so processors read and
// write a real settings file that no one else uses.
class temporaryhome
{
public:
    temporaryhome() : folder (juce::File::createTempFile ("okavel-home"))
    {
        folder.createDirectory();
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~temporaryhome()
    {
        folder.deleteRecursively();
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
    }

    juce::File settingsfile() const { return folder.getChildFile (".config/Okavel/Okavel.settings"); }

    juce::File folder;

private:
    juce::String previous;
};

#pragma once

#include <cstdlib>
#include <juce_core/juce_core.h>

// Points HOME at a fresh folder for the lifetime of the object, so processors read and
// write a real settings file that no one else uses. Windows finds the settings folder
// through the shell, which no variable moves: there the checks run in a Wine prefix that
// belongs to the build (tests/windows/inwine.sh), and this only makes the folder.
class temporaryhome
{
public:
    temporaryhome() : folder (juce::File::createTempFile ("okavel-home"))
    {
        folder.createDirectory();
#if ! JUCE_WINDOWS
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
#endif
    }

    ~temporaryhome()
    {
        folder.deleteRecursively();
#if ! JUCE_WINDOWS
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
#endif
    }

    juce::File settingsfile() const { return folder.getChildFile (".config/Okavel/Okavel.settings"); }

    juce::File folder;

private:
    juce::String previous;
};

// The Standalone format's application: JUCE's own, with two additions. Without a display it
// says so and exits with a failure instead of crashing while it builds its window, and its
// window stays whole on its screen (title bar included) whenever the editor resizes it.
#include <cstdlib>
#include <iostream>

// The build asks for a custom application, which leaves JUCE's class out of its own copy of
// this file; here it is compiled once more, as the base of this one.
#undef JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>
#define JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP 1
// JUCE's plug-in headers define Component as juce::Component for their own code.
#undef Component

namespace
{
    // Moves a window into the user area of the display it is on, top-left corner first, so a
    // window too big for the area still shows its title bar.
    void keep_on_screen (juce::Component& window)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());
        if (display == nullptr)
            return;
        const auto area = display->userArea;
        const auto bounds = window.getBounds();
        const int x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - bounds.getWidth()), bounds.getX());
        const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - bounds.getHeight()), bounds.getY());
        if (x != bounds.getX() || y != bounds.getY())
            window.setTopLeftPosition (x, y);
    }

    // Follows the window's size changes; the user may still drag it anywhere.
    struct screen_keeper : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& window, bool, bool wasresized) override
        {
            if (wasresized)
                keep_on_screen (window);
        }
    };

    juce::String no_display_reason()
    {
#if JUCE_LINUX || JUCE_BSD
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            return "DISPLAY is not set and there is no X display at :0";
        return "the X display \"" + juce::String (name) + "\" cannot be opened";
#else
        return "the system reports no display";
#endif
    }
}

class dovetail_standalone_app : public juce::StandaloneFilterApp
{
public:
    void initialise (const juce::String& commandline) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::cerr << getApplicationName() << ": no display to open the window on (" << no_display_reason() << ")." << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }
        juce::StandaloneFilterApp::initialise (commandline);
    }

    juce::StandaloneFilterWindow* createWindow() override
    {
        auto* window = juce::StandaloneFilterApp::createWindow();
        keep_on_screen (*window);
        window->addComponentListener (&keeper);
        return window;
    }

    void shutdown() override
    {
        if (mainWindow != nullptr)
            mainWindow->removeComponentListener (&keeper);
        juce::StandaloneFilterApp::shutdown();
    }

private:
    screen_keeper keeper;
};

JUCE_CREATE_APPLICATION_DEFINE (dovetail_standalone_app)

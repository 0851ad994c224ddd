// The Standalone format's application: JUCE's own, with four additions. Without a display it
// says so and exits with a failure instead of crashing while it builds its window; its window
// stays whole on its screen (title bar included) whenever the editor resizes it; when a JACK
// server runs it plays through JACK unless the user saved an audio setup of their own; and
// when no audio device opens it says so, in its notice bar and on standard error, with what
// to do.
#include <cstdlib>
#include <iostream>

#if JUCE_JACK
#include <dlfcn.h>
#include <jack/jack.h>
#endif

// What the notice bar says while no audio device is open (the project's patch to JUCE's
// window shows it): two short lines at the editor's smallest width.
#ifndef JUCE_STANDALONE_NO_DEVICE_NOTICE
// Ahead of JUCE's headers, so by the compiler's own names for the systems JACK runs on.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
#define JUCE_STANDALONE_NO_DEVICE_NOTICE "No audio device is open: connect a sound card or start JACK, then choose it in Settings"
#else
#define JUCE_STANDALONE_NO_DEVICE_NOTICE "No audio device is open: connect a sound card, then choose it in Settings"
#endif
#endif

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

#if JUCE_JACK
    // The JACK client that holds the sound card's ports (jackd's "system", the card's own name
    // under PipeWire) when a JACK server runs, else nothing. A Linux producer who runs JACK
    // expects every audio program on it; where none runs, ALSA stays JUCE's default. libjack
    // is opened at run time as JUCE opens it, so the app still starts where it is missing, and
    // the probe never starts a server.
    juce::String jack_hardware_client()
    {
        void* lib = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (lib == nullptr)
            return {};
        const auto open = reinterpret_cast<decltype (&jack_client_open)> (dlsym (lib, "jack_client_open"));
        const auto ports_of = reinterpret_cast<decltype (&jack_get_ports)> (dlsym (lib, "jack_get_ports"));
        const auto free_ports = reinterpret_cast<decltype (&jack_free)> (dlsym (lib, "jack_free"));
        const auto close = reinterpret_cast<decltype (&jack_client_close)> (dlsym (lib, "jack_client_close"));
        // Without a server libjack reports each failed connection on stderr, for this probe and
        // for each scan of JUCE's after it: noise on every start of an app that then plays
        // through ALSA. JUCE gives an open device a handler of its own.
        if (const auto quiet = reinterpret_cast<decltype (&jack_set_error_function)> (dlsym (lib, "jack_set_error_function")))
            quiet ([] (const char*) {});
        if (const auto quiet = reinterpret_cast<decltype (&jack_set_info_function)> (dlsym (lib, "jack_set_info_function")))
            quiet ([] (const char*) {});
        juce::String name;
        jack_status_t status {};
        jack_client_t* client = nullptr;
        if (open != nullptr && ports_of != nullptr && free_ports != nullptr && close != nullptr)
            client = open (JucePlugin_Name "-probe", JackNoStartServer, &status);
        if (client != nullptr)
        {
            // Where the sound goes decides; a card that only records is still better than none.
            for (const unsigned long direction : { (unsigned long) JackPortIsInput, (unsigned long) JackPortIsOutput })
            {
                if (const char** ports = ports_of (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | direction))
                {
                    // JUCE names a JACK device by its client, the port's name up to the first colon.
                    if (ports[0] != nullptr)
                        name = juce::String::fromUTF8 (ports[0]).upToFirstOccurrenceOf (":", false, false);
                    free_ports (ports);
                }
                if (name.isNotEmpty())
                    break;
            }
            close (client);
        }
        // The library stays loaded: JUCE's JACK backend opens the same one next, and unloading
        // a JACK library (PipeWire's above all) under a process that goes on using it is not
        // something its authors promise to survive.
        return name;
    }
#endif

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
        // JUCE's own window, with a preferred device: JUCE restores a saved setup first and
        // falls back to this when there is none or it no longer opens.
        juce::String preferred;
#if JUCE_JACK
        preferred = jack_hardware_client();
#endif
#ifdef JucePlugin_PreferredChannelConfigurations
        juce::StandalonePluginHolder::PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> configurations (channels, juce::numElementsInArray (channels));
#else
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> configurations;
#endif
        auto* window = new juce::StandaloneFilterWindow (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, preferred, nullptr, configurations);
        keep_on_screen (*window);
        window->addComponentListener (&keeper);
        // For whoever started the app from a terminal, where the bar may go unseen.
        if (window->getDeviceManager().getCurrentAudioDevice() == nullptr)
            std::cerr << getApplicationName() << ": " << JUCE_STANDALONE_NO_DEVICE_NOTICE << std::endl;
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

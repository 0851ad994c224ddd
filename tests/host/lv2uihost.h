#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small LV2 host of the tests' own, on lilv and Xlib (no JUCE, no suil), for what the
// packaged hosts do not show: it makes an instance of the plug-in, runs it on an audio
// thread of its own or keeps it unrun, opens the plug-in's X11 editor in a window of its
// own through the UI descriptor (dlopen), reports its port values to the editor as hosts
// do (port_event), drives the editor's idle interface, and records every value the editor
// writes to a port. Like jalv, it applies what the editor writes to its ports.
class lv2uihost
{
public:
    // Loads the bundles (the plug-in's and any preset bundles) and makes an instance at
    // 48 kHz, its control ports at their defaults. Not running, no editor.
    lv2uihost (const std::string& pluginbundle, const std::vector<std::string>& presetbundles, const std::string& uri);
    ~lv2uihost();

    // The host's value of a control input port, by symbol.
    float port (const std::string& symbol) const;
    // The host sets a control input port, as its own control or its automation would; with
    // `tellui`, it also reports the value to the open editor (port_event), as hosts do.
    void setport (const std::string& symbol, float value, bool tellui = true);

    // The audio thread: 512-frame runs, one every 10 ms.
    void startrunning();
    void stoprunning();
    uint64_t runs() const { return runcount.load(); }

    // Instantiates the editor in the host's window; with `reportports`, then reports every
    // control input port's value to it, as hosts do when they open an editor.
    void openeditor (bool reportports = true);
    void closeeditor();
    bool editoropen() const { return ui != nullptr; }

    // Handles the host window's X events and calls the editor's idle interface.
    void pump();
    // Pumps until `test` holds, for up to `seconds`; false when it never did.
    bool waitfor (const std::function<bool()>& test, double seconds = 20.0);

    // Every value the editor wrote to a control port, in order.
    struct portwrite
    {
        std::string symbol;
        float value;
    };
    std::vector<portwrite> writes() const { return written; }
    std::vector<float> writesto (const std::string& symbol) const;

    // Restores a preset (by URI) as lilv-based hosts do: the plug-in's state interface, then
    // each saved port value set and reported to the editor.
    void applypreset (const std::string& uri);
    // The preset of the loaded bundles whose label is `label`.
    std::string preseturi (const std::string& label) const;

    // The plug-in's saved state (its state interface), as the plug-in's own text.
    std::string savedstate();

    // The editor's window on the screen, captured: 8-bit RGB rows from its top-left corner.
    struct screenshot
    {
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        const uint8_t* at (int x, int y) const { return &rgb[(size_t) (y * width + x) * 3]; }
    };
    screenshot capture();
    // The screen position of a point of the host's window.
    void screenposition (int x, int y, int& screenx, int& screeny);
    // Presses the first pointer button at a point of the window, moves it by (dx, dy) in
    // steps, and lets it go: real pointer input through the X server (xdotool).
    void drag (int x, int y, int dx, int dy);

    struct implementation;

private:
    void writefromui (uint32_t index, float value);
    void setportvalue (uint32_t index, float value, bool tellui);

    std::unique_ptr<implementation> self;
    void* ui = nullptr;
    std::atomic<uint64_t> runcount { 0 };
    std::atomic<bool> running { false };
    std::thread audiothread;
    mutable std::mutex portlock; // the port buffers, between the audio thread and the host's own
    std::vector<portwrite> written;
};

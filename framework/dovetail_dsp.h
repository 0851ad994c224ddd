#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

// Framework base for a processor: preset text operations, the per-user settings
// file with the interface scale, an undo manager and an on-screen message log.
class dovetail_dsp : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    dovetail_dsp (const BusesProperties& buses, juce::AudioProcessorValueTreeState* tree);
    ~dovetail_dsp() override;

    virtual juce::String get_preset (int program, char separator);
    virtual void set_preset (const juce::String& text, int program, char separator, bool reporterrors);
    virtual bool is_valid_preset_string (juce::String text, char separator);

    // Reads the stored interface scale; called by the derived processor once its name is known.
    void init_settings();
    // The stored interface scale, or -1 when none usable is stored.
    double get_ui_scale() const { return ui_scale; }
    void set_ui_scale (double scale);
    // Whether a settings change still waits for its save delay.
    bool settings_wait_to_be_saved();

    // Whether a stored interface scale can size an editor. Zero, negative, NaN or infinite
    // scales give a window without pixels; the bounds leave room for every scale any display
    // offers (an 8K screen holds the interface at about 10x) and reject only nonsense.
    static bool is_usable_ui_scale (double scale);
    static constexpr double min_ui_scale = 1.0 / 16.0;
    static constexpr double max_ui_scale = 16.0;

    // The message log: the last `debuglinecount` messages, each stamped with the time.
    void debug (const juce::String& message, bool flag = false);
    juce::String get_debug_text();
    // How many messages have been logged: a change means the log's text changed.
    juce::uint32 get_debug_count() const { return debugcount.load (std::memory_order_acquire); }
    static constexpr int debuglinecount = 20;

    juce::UndoManager& get_undo_manager() { return undomanager; }
    juce::AudioProcessorValueTreeState* get_parameter_tree() const { return parametertree; }

    // The stamp of the message log, "h:mm:ss".
    static juce::String timestamp (const juce::Time& time);

protected:
    // A derived processor calls this first in its destructor. A host may destroy the
    // processor on a thread of its own while the plug-in's message thread is inside a timer
    // callback of a member (JUCE's LV2 wrapper does so on Linux, where the wrappers run the
    // message loop on a thread of their own). This waits for that callback to end and keeps
    // the message thread between messages until the last member is gone, as JUCE's VST3
    // wrapper does around the whole destruction. On the message thread it does nothing.
    void hold_message_thread_while_destroyed();

private:
    // Declared before every other member, so it is released after them all.
    std::optional<juce::MessageManagerLock> destructionlock;

protected:
    juce::UndoManager undomanager;

private:
    juce::AudioProcessorValueTreeState* parametertree = nullptr;
    double ui_scale = -1.0;
    juce::ApplicationProperties settings;
    std::mutex debugmutex;
    juce::String debugtext;
    std::array<juce::String, debuglinecount> debuglines;
    int debugindex = 0;
    std::atomic<juce::uint32> debugcount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (dovetail_dsp)
};

#include "dovetail_dsp.h"

#include "dovetail_utf8.h"

dovetail_dsp::dovetail_dsp (const BusesProperties& buses, juce::AudioProcessorValueTreeState* tree)
    : juce::AudioProcessor (buses), parametertree (tree)
{}

void dovetail_dsp::hold_message_thread_while_destroyed()
{
#if JUCE_LINUX || JUCE_BSD
    // Only where the wrappers run JUCE's own message thread, which no host blocks. Elsewhere
    // the message thread is the host's: hosts destroy plug-ins on it, and one that blocked it
    // while destroying on another thread would deadlock here. A loop told to stop would never
    // grant the lock.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && ! messages->hasStopMessageBeenSent())
        destructionlock.emplace();
#endif
}

dovetail_dsp::~dovetail_dsp()
{
    // Writes a change still waiting for its save delay.
    if (auto* file = settings.getUserSettings())
        file->saveIfNeeded();
}

juce::String dovetail_dsp::get_preset (int, char) { return "[NOT IMPLEMENTED]"; }

void dovetail_dsp::set_preset (const juce::String&, int, char, bool) {}

bool dovetail_dsp::is_valid_preset_string (juce::String text, char separator)
{
    text = dovetail_valid_utf8 (text).trim();
    if (text.isEmpty())
        return false;

    // Everything the writer's "%g" notation can give, its exponent form ("4.62231e-06") included:
    // whatever Copy preset puts on the clipboard, Paste preset takes.
    juce::String allowed = "-+.eE0123456789";
    if (separator != 0)
        allowed += juce::String::charToString ((juce::juce_wchar) (unsigned char) separator);
    if (! text.containsOnly (allowed))
        return false;

    const auto sep = (juce::juce_wchar) (unsigned char) separator;
    return text.getLastCharacter() == sep && text[0] != sep;
}

void dovetail_dsp::init_settings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getName();
    options.filenameSuffix = ".settings";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (getName()).getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    // A file that is there but cannot be read would be replaced by one holding only what this
    // process sets: the user's other settings, and the file's permissions, would be lost.
    const auto file = options.getDefaultFile();
    if (file.exists() && (file.isDirectory() || ! juce::FileInputStream (file).openedOk()))
    {
        options.doNotSave = true;
        debug ("Settings file " + file.getFullPathName() + " could not be read; the interface scale will not be saved");
    }
    settings.setStorageParameters (options);

    if (auto* user = settings.getUserSettings(); user != nullptr && user->containsKey ("UIScale"))
    {
        const auto stored = user->getDoubleValue ("UIScale");
        if (is_usable_ui_scale (stored))
            ui_scale = stored;
    }
}

bool dovetail_dsp::is_usable_ui_scale (double scale)
{
    // Written so that NaN fails both comparisons.
    return scale >= min_ui_scale && scale <= max_ui_scale;
}

void dovetail_dsp::set_ui_scale (double scale)
{
    ui_scale = scale;
    if (auto* file = settings.getUserSettings())
        file->setValue ("UIScale", scale);
}

bool dovetail_dsp::settings_wait_to_be_saved()
{
    auto* file = settings.getUserSettings();
    return file != nullptr && file->needsToBeSaved();
}

juce::String dovetail_dsp::timestamp (const juce::Time& time)
{
    auto twodigits = [] (int n) { return (n < 10 ? ":0" : ":") + juce::String (n); };
    return juce::String (time.getHours()) + twodigits (time.getMinutes()) + twodigits (time.getSeconds());
}

void dovetail_dsp::debug (const juce::String& message, bool)
{
    debuglines[(size_t) debugindex] = timestamp (juce::Time::getCurrentTime()) + " " + message;
    debugindex = (debugindex + 1) % debuglinecount;

    juce::String joined;
    for (int i = 0; i < debuglinecount; ++i)
    {
        if (i > 0)
            joined << "\n";
        joined << debuglines[(size_t) ((debugindex + i) % debuglinecount)];
    }

    const std::lock_guard<std::mutex> lock (debugmutex);
    debugtext = joined;
    debugcount.fetch_add (1, std::memory_order_release);
}

juce::String dovetail_dsp::get_debug_text()
{
    const std::lock_guard<std::mutex> lock (debugmutex);
    return debugtext;
}

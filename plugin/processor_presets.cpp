/*
 * Writes a program's values as preset text, reads such text back, and loads factory presets over
 * the current program. The text holds a version field and then one field per pot in allpots order,
 * so writer and reader must walk the same sequence. Loads go through loadpresettext, which writes
 * into the bank while it parses and relies on get_preset for a snapshot to return to on failure.
 */
#include "processor.h"

#include "../framework/dovetail_fieldreader.h"
#include "../framework/dovetail_numbers.h"
#include "../framework/dovetail_utf8.h"

namespace
{
    // A program's new name, which undo takes back; hosts are told so that their program
    // lists follow.
    class programrename : public juce::UndoableAction
    {
    public:
        // The old name is read here, so the action must be built before the name changes.
        programrename (OkavelAudioProcessor& p, int index, const juce::String& newname)
            : processor (p), program (index), before (p.getProgramName (index)), after (newname)
        {}
        bool perform() override { return rename (after); }
        bool undo() override { return rename (before); }

    private:
        bool rename (const juce::String& name)
        {
            processor.changeProgramName (program, name);
            processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
            return true;
        }

        OkavelAudioProcessor& processor;
        const int program;
        const juce::String before, after;
    };
}

juce::String OkavelAudioProcessor::get_preset (int program, char separator)
{
    if (! programbank::valid (program))
        return {};

    // The cast through unsigned char stops a separator byte above 127 from being sign-extended
    // where char is signed.
    const auto sep = juce::String::charToString ((juce::juce_wchar) (unsigned char) separator);
    juce::String text = juce::String (version) + sep;
    for (const potindex k : allpots)
        text << dovetail_numbers::formatg (bank.value (program, k)) << sep;
    return text;
}

void OkavelAudioProcessor::set_preset (const juce::String& text, int program, char separator, bool reporterrors)
{
    if (! programbank::valid (program))
        return;

    const auto load = loadpresettext (text, program, separator);
    if (load.failure && reporterrors)
        debug (loadfailuremessage (*load.failure));
}

OkavelAudioProcessor::presetload OkavelAudioProcessor::loadpresettext (const juce::String& text, int program, char separator)
{
    presetload load;
    if (! programbank::valid (program))
    {
        load.failure = "there is no program with index " + juce::String (program);
        return load;
    }

    // Taken before the first setvalue below; the comma is independent of the caller's separator
    // and matches the restoring call.
    const juce::String backup = get_preset (program, ',');
    dovetail_fieldreader reader (dovetail_valid_utf8 (text).trim(), (juce::juce_wchar) (unsigned char) separator);

    juce::String error;
    auto read = [&] (juce::String& field) {
        if (reader.next (field) != dovetail_fieldreader::result::exhausted)
            return true;
        // The one added to potcount is the version field.
        error = "the preset text ends after " + juce::String (reader.number() - 1) + " fields, " + juce::String (potcount + 1) + " expected";
        return false;
    };

    juce::String versionfield;
    int formatversion = 0;
    // A missing field skips the number parsing, so error keeps the message of the first failure.
    bool ok = read (versionfield) && dovetail_numbers::readint (versionfield, formatversion, error);
    for (const potindex k : allpots)
    {
        if (! ok)
            break;
        auto& field = load.fields[(size_t) k];
        auto& value = load.values[(size_t) k];
        ok = read (field) && dovetail_numbers::readfloat (field, value, error);
        if (ok)
            bank.setvalue (program, k, value);
    }

    if (ok)
    {
        if (program == bank.current())
            bank.sendcurrent();
        return load;
    }

    // The backup is text this processor wrote, which reads.
    loadpresettext (backup, program, ',');
    // The restoring call's result is dropped: the caller gets this call's error, with the values
    // and fields read before it.
    load.failure = error;
    return load;
}

void OkavelAudioProcessor::loadfactorypreset (const factorypreset& preset)
{
    const int program = bank.current();
    // The undo manager owns the action and performs it at once, so the name changes before the
    // values.
    get_undo_manager().perform (new programrename (*this, program, preset.name));
    set_preset (preset.text, program, ',', false);
}

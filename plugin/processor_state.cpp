#include "processor.h"

#include <array>
#include <cmath>

#include "../framework/dovetail_fieldreader.h"
#include "../framework/dovetail_numbers.h"
#include "../framework/dovetail_utf8.h"

void OkavelAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::String text;
    auto line = [&text] (const juce::String& s) { text << s << "\n"; };

    line (juce::String (version));
    line (juce::String (bank.current()));
    line (dovetail_numbers::formatg (audio.postedmonitor()));
    for (int p = 0; p < programcount; ++p)
    {
        // Names with a line feed cannot be stored in a line-based format; renaming already
        // replaces it, this keeps the writer safe whatever wrote the name.
        line (bank.name (p).replaceCharacter ('\n', ' '));
        for (const potindex k : allpots)
            line (dovetail_numbers::formatg (bank.value (p, k)));
    }

    juce::MemoryOutputStream stream (destination, false);
    stream.writeString (text);
}

namespace
{
    // The one-program layouts stored the threshold on other curves.
    double convertoldthreshold (int formatversion, float t)
    {
        if (formatversion == 1)
            return std::abs (std::sqrt ((double) t * (double) t * 7.0 / 7.079));
        return std::pow ((double) t / 0.7, 0.5);
    }

    // Everything a state sets. A load reads into a copy of what the processor holds, field by
    // field in reading order, and applies the copy whether or not the whole state read: what
    // was read before a failing line keeps its new value, what comes after keeps its old one.
    struct statecontents
    {
        int current = 0;
        float monitor = 0.0f;
        std::array<pluginpreset, programcount> programs;
    };

    // Reads the text into `into` up to the first line that fails; returns what failed, or nothing.
    juce::String readstate (const juce::String& text, statecontents& into)
    {
        dovetail_fieldreader lines (text, '\n');
        juce::String error;

        // A name may be empty, and so is one past the end of the data: the value line after it
        // is then the one that fails, and the message names the line where the data ended.
        int endline = 0;
        auto readline = [&] (juce::String& line, bool mayrunout = false) {
            switch (lines.next (line))
            {
                case dovetail_fieldreader::result::complete: return true;
                case dovetail_fieldreader::result::exhausted:
                    if (endline == 0)
                        endline = lines.number();
                    if (mayrunout)
                        return true;
                    error = "the data ends before line " + juce::String (endline);
                    return false;
                case dovetail_fieldreader::result::unterminated:
                    error = "the data ends in the middle of line " + juce::String (lines.number());
                    return false;
            }
            return false;
        };
        auto readint = [&] (int& value) {
            juce::String line;
            return readline (line) && dovetail_numbers::readint (line, value, error);
        };
        auto readfloat = [&] (float& value) {
            juce::String line;
            return readline (line) && dovetail_numbers::readfloat (line, value, error);
        };
        auto readmonitor = [&] {
            float value = 0.0f;
            if (! readfloat (value))
                return false;
            into.monitor = value > 0.5f ? 1.0f : 0.0f;
            return true;
        };

        int formatversion = 0;
        if (! readint (formatversion))
            return error;

        if (formatversion >= 2)
        {
            int program = 0;
            if (! readint (program))
                return error;
            if (! programbank::valid (program))
                return "program index " + juce::String (program) + " outside 1 to " + juce::String (programcount) + " (zero-based)";
            into.current = program;

            if (! readmonitor())
                return error;

            for (auto& preset : into.programs)
            {
                juce::String name;
                if (! readline (name, true))
                    return error;
                preset.name = name;
                for (auto& value : preset.values)
                    if (! readfloat (value))
                        return error;
            }
            return {};
        }

        auto& values = into.programs[(size_t) into.current].values;
        for (int position = 0; position < 8; ++position)
        {
            if (position == 5)
            {
                if (! readmonitor())
                    return error;
                continue;
            }

            const int i = position < 5 ? position : position - 1;
            float value = 0.0f;
            if (! readfloat (value))
                return error;
            if (i == (int) potthreshold)
            {
                const double converted = convertoldthreshold (formatversion, value);
                if (! std::isfinite (converted) || ! std::isfinite ((float) converted))
                    return "the threshold on line " + juce::String (lines.number()) + " cannot be converted";
                value = (float) converted;
            }
            values[(size_t) i] = value;
        }
        return {};
    }
}

void OkavelAudioProcessor::applystatevalues (float monitorvalue)
{
    const int program = bank.current();
    for (const potindex k : allpots)
    {
        const auto& facts = potfacts (k);
        setparameter (facts.id, bank.value (program, k));
        // No ramp after a load: the engine starts from the value the parameter holds now.
        if (facts.smoothtime > 0.0f)
            audio.jump (k, tree.getParameter (facts.id)->getValue());
    }

    setparameter (monitorid, monitorvalue);
    audio.jumpmonitor (monitorvalue);
}

void OkavelAudioProcessor::setStateInformation (const void* data, int size)
{
    if (const auto failure = loadstate (data, size))
        debug (loadfailuremessage (*failure));
}

OkavelAudioProcessor::loadfailure OkavelAudioProcessor::loadstate (const void* data, int size)
{
    // The loaded values are final: a glide left running would go on moving the pots from
    // where the previous program left them, over the values just loaded.
    bank.endglide();

    // createStringFromData reads bytes that JUCE finds are not UTF-8 as 8-bit characters; the
    // ill-formed sequences it lets through become U+FFFD.
    const auto text = dovetail_valid_utf8 (juce::String::createStringFromData (data, std::max (size, 0)));

    // The one-program layouts fill in only the current program and the switch.
    statecontents loaded;
    loaded.current = bank.current();
    loaded.monitor = audio.postedmonitor();
    for (int p = 0; p < programcount; ++p)
        loaded.programs[(size_t) p] = bank.get (p);

    // A switch the state does not reach stays at the value the last load or parameter change
    // set, even when no block has run since.
    const auto error = readstate (text, loaded);
    laststateaccepted = error.isEmpty();

    bank.setcurrent (loaded.current);
    for (int p = 0; p < programcount; ++p)
        bank.set (p, loaded.programs[(size_t) p]);
    applystatevalues (loaded.monitor);

    if (laststateaccepted)
        return std::nullopt;
    return error;
}

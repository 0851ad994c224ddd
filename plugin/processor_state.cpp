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
        for (int k = 0; k < potcount; ++k)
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

    // Everything a state sets. A load reads into a copy of what the processor holds and
    // applies it only when the whole state has read: a corrupt state changes nothing, so the
    // host's next save writes back the session as it was.
    struct statecontents
    {
        int current = 0;
        float monitor = 0.0f;
        std::array<pluginpreset, programcount> programs;
    };

    // Reads the text into `into`; returns what failed, or nothing.
    juce::String readstate (const juce::String& text, statecontents& into)
    {
        dovetail_fieldreader lines (text, '\n');
        juce::String error;

        auto readline = [&] (juce::String& line) {
            switch (lines.next (line))
            {
                case dovetail_fieldreader::result::complete: return true;
                case dovetail_fieldreader::result::exhausted: error = "the data ends before line " + juce::String (lines.number()); return false;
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
                if (! readline (preset.name))
                    return error;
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
            if (i == potthreshold)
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
    for (int k = 0; k < potcount; ++k)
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

    if (const auto error = readstate (text, loaded); error.isNotEmpty())
    {
        laststateaccepted = false;
        debug ("Error loading saved data: " + error);
        // The parameters are sent again as they are; the switch from the value the last load
        // or parameter change set, even when no block has run since.
        applystatevalues (audio.postedmonitor());
        return;
    }

    laststateaccepted = true;
    bank.setcurrent (loaded.current);
    for (int p = 0; p < programcount; ++p)
        bank.set (p, loaded.programs[(size_t) p]);
    applystatevalues (loaded.monitor);
}
